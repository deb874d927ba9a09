import { Spinner } from './Spinner';

/** Stands where a list's empty state would, while the list is still on its way. */
export function LoadingState() {
  return (
    <div className="flex justify-center py-16">
      <Spinner message="加载数据中..." />
    </div>
  );
}
