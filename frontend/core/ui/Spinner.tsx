import clsx from 'clsx';

export interface SpinnerProps {
  message?: string;
  size?: 'sm' | 'md' | 'lg';
}

const RING: Record<NonNullable<SpinnerProps['size']>, string> = {
  sm: 'h-6 w-6',
  md: 'h-10 w-10',
  lg: 'h-16 w-16',
};

export function Spinner({ message, size = 'md' }: SpinnerProps) {
  return (
    <div className="flex flex-col items-center justify-center gap-4" role="status">
      <div
        data-testid="spinner-ring"
        className={clsx('animate-spin rounded-full border-2 border-[#e5e7eb]', RING[size])}
        style={{ borderTopColor: 'var(--brand-500)' }}
      />
      {message && (
        <p className="text-sm font-medium uppercase tracking-widest text-[#64748b] dark:text-[#94a3b8]">
          {message}
        </p>
      )}
    </div>
  );
}
