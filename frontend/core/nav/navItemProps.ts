import type { DragEvent } from 'react';

export interface NavItemProps {
  id: string;
  label: string;
  /** The current page key. */
  current: string;
  onClick: () => void;
  badge?: number;
  isDragOver?: boolean;
  onDragStart?: (event: DragEvent<HTMLElement>) => void;
  onDragOver?: (event: DragEvent<HTMLElement>) => void;
  onDrop?: (event: DragEvent<HTMLElement>) => void;
  onDragEnd?: (event: DragEvent<HTMLElement>) => void;
  isDark: boolean;
}

/** The ring that marks the entry a dragged entry would land on. */
export function dragRing(isDragOver: boolean | undefined, isDark: boolean): string | false {
  return !!isDragOver && (isDark ? 'ring-2 ring-white/40' : 'ring-2 ring-[#3b82f6]/50');
}

export const LIT_GRADIENT = { background: 'var(--brand-gradient)' } as const;

/** What every layout's entry button shares: dragging, the highlight and the page it opens. */
export function navButtonAttributes(props: NavItemProps, lit: boolean) {
  return {
    type: 'button' as const,
    draggable: true,
    'data-nav-id': props.id,
    'aria-current': lit ? ('page' as const) : undefined,
    onClick: props.onClick,
    onDragStart: props.onDragStart,
    onDragOver: props.onDragOver,
    onDrop: props.onDrop,
    onDragEnd: props.onDragEnd,
    style: lit && !props.isDark ? LIT_GRADIENT : undefined,
  };
}
