// A small menu at the pointer, opened by a right click on a record. It lives
// above everything else (a portal into the body), keeps inside the window, and
// goes away on a press outside it or on Escape.

import { useEffect, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import clsx from 'clsx';
import { usePageShown } from './pageShown';

export interface ContextMenuItem {
  icon?: ReactNode;
  label: string;
  onClick?: () => void;
  /** Red text, for actions that destroy something. */
  danger?: boolean;
  /** Dimmed and not clickable. */
  disabled?: boolean;
  /** A separating rule and nothing else. */
  divider?: boolean;
}

export interface ContextMenuProps {
  /** Pointer position in the window, in px. */
  x: number;
  y: number;
  items: readonly ContextMenuItem[];
  onClose: () => void;
}

/** Width kept free at the window's right edge, and the room each entry and the menu's frame take. */
export const MENU_EDGE_WIDTH = 200;
export const MENU_ENTRY_HEIGHT = 44;
export const MENU_FRAME_HEIGHT = 16;

/**
 * Where the menu's top left corner goes: at the pointer, moved left and up
 * where the menu would otherwise run out of the window.
 */
export function contextMenuPosition(
  x: number,
  y: number,
  entryCount: number,
  window: { innerWidth: number; innerHeight: number },
): { left: number; top: number } {
  return {
    left: Math.min(x, window.innerWidth - MENU_EDGE_WIDTH),
    top: Math.min(y, window.innerHeight - entryCount * MENU_ENTRY_HEIGHT - MENU_FRAME_HEIGHT),
  };
}

export function ContextMenu({ x, y, items, onClose }: ContextMenuProps) {
  const shown = usePageShown();
  const menuRef = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    // Capturing, so that a press on something that stops its events still closes the menu.
    const onPress = (event: PointerEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) close.current();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close.current();
    };
    document.addEventListener('pointerdown', onPress, true);
    window.addEventListener('keydown', onKey);
    menuRef.current?.querySelector<HTMLElement>('[role="menuitem"]:not([disabled])')?.focus({ preventScroll: true });
    return () => {
      document.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  const { left, top } = contextMenuPosition(x, y, items.length, window);

  return createPortal(
    <div
      ref={menuRef}
      role="menu"
      className="fixed z-[9000] min-w-[180px] animate-fade-in rounded-2xl border border-slate-200 bg-white p-1.5 shadow-xl dark:border-slate-700 dark:bg-slate-800"
      style={shown ? { left, top } : { display: 'none' }}
      onContextMenu={(event) => event.preventDefault()}
      // The page under the menu may close it on any click; a click inside is the menu's own business.
      onClick={(event) => event.stopPropagation()}
    >
      {items.map((item, index) =>
        item.divider ? (
          <div key={index} role="separator" className="mx-2 my-1 h-px bg-slate-200 dark:bg-slate-700" />
        ) : (
          <button
            key={index}
            type="button"
            role="menuitem"
            disabled={item.disabled}
            onClick={() => {
              item.onClick?.();
              onClose();
            }}
            className={clsx(
              'flex h-10 w-full items-center gap-2.5 rounded-xl px-3 text-left text-sm font-medium transition-colors',
              'focus:outline-none focus-visible:bg-slate-100 dark:focus-visible:bg-slate-700',
              item.disabled ? 'cursor-not-allowed opacity-40' : 'hover:bg-slate-100 dark:hover:bg-slate-700',
              item.danger ? 'text-red-600 dark:text-red-400' : 'text-slate-700 dark:text-slate-200',
            )}
          >
            {item.icon && <span className="flex h-4 w-4 shrink-0 items-center justify-center">{item.icon}</span>}
            {item.label}
          </button>
        ),
      )}
    </div>,
    document.body,
  );
}
