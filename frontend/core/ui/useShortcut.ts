import { useEffect } from 'react';
import { usePageShown } from './pageShown';

export interface ShortcutOptions {
  enableInInput?: boolean;
  preventDefault?: boolean;
  stopPropagation?: boolean;
}

interface Combination {
  ctrl: boolean;
  shift: boolean;
  alt: boolean;
  key: string | undefined;
}

const MODIFIER_WORDS = new Set(['ctrl', 'cmd', 'shift', 'alt']);
const FORM_TAGS = new Set(['INPUT', 'TEXTAREA', 'SELECT']);

function parseCombination(text: string): Combination {
  const parts = text.toLowerCase().split('+').map((p) => p.trim());
  return {
    ctrl: parts.includes('ctrl') || parts.includes('cmd'),
    shift: parts.includes('shift'),
    alt: parts.includes('alt'),
    key: parts.find((p) => !MODIFIER_WORDS.has(p)),
  };
}

// Function keys, Escape and Enter are the billing form's own keys, so they
// must keep working while the cursor sits in one of its fields.
function worksInFields(key: string): boolean {
  return key.startsWith('F') || key === 'Escape' || key === 'Enter';
}

/** The first of `keys` that the event matches, or undefined; exported for the tests. */
export function matchShortcut(
  event: KeyboardEvent,
  keys: string | readonly string[],
  options: ShortcutOptions = {},
): string | undefined {
  const target = event.target as Element | null;
  if (target && FORM_TAGS.has(target.tagName) && !options.enableInInput && !worksInFields(event.key)) {
    return undefined;
  }
  const list = typeof keys === 'string' ? [keys] : keys;
  const pressed = event.key?.toLowerCase();
  return list.find((text) => {
    const c = parseCombination(text);
    return (
      c.ctrl === (event.ctrlKey || event.metaKey) &&
      c.shift === event.shiftKey &&
      c.alt === event.altKey &&
      c.key !== undefined &&
      c.key === pressed
    );
  });
}

export function useShortcut(
  keys: string | readonly string[],
  handler: (event: KeyboardEvent) => void,
  options: ShortcutOptions = {},
): void {
  // A page kept out of sight hears no keys.
  const active = usePageShown();
  useEffect(() => {
    if (!active) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (matchShortcut(event, keys, options) === undefined) return;
      if (options.preventDefault !== false) event.preventDefault();
      if (options.stopPropagation !== false) event.stopPropagation();
      handler(event);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [keys, handler, options, active]);
}
