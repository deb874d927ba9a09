import type { ReactNode } from 'react';
import clsx from 'clsx';

interface NavGroupLabelProps {
  children: ReactNode;
  iconOnly: boolean;
  isDark: boolean;
}

export function NavGroupLabel({ children, iconOnly, isDark }: NavGroupLabelProps) {
  if (iconOnly) {
    return <div role="separator" className={clsx('mx-3 my-2 h-px', isDark ? 'bg-white/15' : 'bg-slate-200')} />;
  }
  return (
    <div
      className={clsx(
        'px-3 pb-1.5 pt-3 text-[10px] font-black uppercase tracking-[0.2em]',
        isDark ? 'text-white/40' : 'text-slate-400',
      )}
    >
      {children}
    </div>
  );
}
