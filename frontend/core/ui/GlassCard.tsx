import type { MouseEventHandler, ReactNode } from 'react';
import clsx from 'clsx';

export interface GlassCardProps {
  children?: ReactNode;
  className?: string;
  onClick?: MouseEventHandler<HTMLDivElement>;
  hover?: boolean;
  padding?: 'none' | 'sm' | 'md' | 'lg';
}

const PADDING: Record<NonNullable<GlassCardProps['padding']>, string> = {
  none: '',
  sm: 'p-3',
  md: 'p-5',
  lg: 'p-6',
};

export function GlassCard({ children, className, onClick, hover = false, padding = 'md' }: GlassCardProps) {
  return (
    <div
      onClick={onClick}
      className={clsx(
        'glass-card',
        PADDING[padding],
        (hover || onClick) && 'cursor-pointer',
        hover && 'transition-all duration-200 hover:-translate-y-0.5 hover:shadow-card-hover',
        className,
      )}
    >
      {children}
    </div>
  );
}
