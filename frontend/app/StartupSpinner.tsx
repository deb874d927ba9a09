import { Spinner } from '../core/ui/Spinner';

export function StartupSpinner() {
  return (
    <div className="flex h-full w-full items-center justify-center bg-gradient-to-br from-teal-50 to-slate-100 dark:from-slate-950 dark:to-teal-950">
      <Spinner message="正在启动..." />
    </div>
  );
}
