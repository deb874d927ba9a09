import clsx from 'clsx';

interface AmountRowProps {
  label: string;
  value: string;
  /** A text colour class; slate by default. */
  color?: string;
  bold?: boolean;
}

export function AmountRow({ label, value, color = 'text-slate-700 dark:text-slate-200', bold = false }: AmountRowProps) {
  return (
    <div className="flex items-center justify-between py-1">
      <span className="text-xs text-slate-400">{label}</span>
      <span className={clsx(color, bold ? 'text-lg font-extrabold' : 'text-sm font-semibold')}>{value}</span>
    </div>
  );
}
