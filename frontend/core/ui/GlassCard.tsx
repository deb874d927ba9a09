import type { MouseEventHandler, ReactNode } from 'react';
import clsx from 'clsx';

export interface GlassCardProps {
  children?: ReactNode;
  className?: string;
  onClick?: MouseEventHandler<HTMLDivElement>;
  hover?: boolean;
  padding?: 'none' | 'sm' | 'md' | 'lg';
  /** Without the backdrop blur (see FLAT_GLASS_CARD). */
  flat?: boolean;
}

/**
 * The card's look without its backdrop blur, for the cards of long lists and the panels around them:
 * over the plain page the blur shows nothing, and it costs every frame in which the cards change.
 */
export const FLAT_GLASS_CARD = 'glass-card [-webkit-backdrop-filter:none] [backdrop-filter:none]';

const PADDING: Record<NonNullable<GlassCardProps['padding']>, string> = {
  none: '',
  sm: 'p-3',
  md: 'p-5',
  lg: 'p-6',
};

export function GlassCard({ children, className, onClick, hover = false, padding = 'md', flat = false }: GlassCardProps) {
  return (
    <div
      onClick={onClick}
      className={clsx(
        flat ? FLAT_GLASS_CARD : 'glass-card',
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
