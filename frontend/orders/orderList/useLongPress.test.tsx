import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderHook } from '@testing-library/react';
import { LONG_PRESS_MS, useLongPress } from './useLongPress';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('useLongPress', () => {
  const setup = () => {
    const pressed: string[] = [];
    const hook = renderHook(() => useLongPress((id) => pressed.push(id)));
    return { pressed, press: hook.result.current, unmount: hook.unmount };
  };

  it.each([
    ['released after 599 ms: no long press, the click acts', 599, [], false],
    ['held 600 ms: a long press, and the click that ends it does not act', LONG_PRESS_MS, ['o1'], true],
  ])('%s', (_case, heldMs, pressed, clickEnds) => {
    const t = setup();
    t.press.start('o1');
    vi.advanceTimersByTime(heldMs);
    t.press.cancel();
    vi.advanceTimersByTime(5000);
    expect(t.pressed).toEqual(pressed);
    expect(t.press.endsLongPress('o1')).toBe(clickEnds);
  });

  it('only the one click that ends the press is swallowed, and only on that order', () => {
    const t = setup();
    t.press.start('o1');
    vi.advanceTimersByTime(LONG_PRESS_MS);
    expect(t.press.endsLongPress('o2')).toBe(false);
    expect(t.press.endsLongPress('o1')).toBe(false);

    t.press.start('o1');
    vi.advanceTimersByTime(LONG_PRESS_MS);
    expect(t.press.endsLongPress('o1')).toBe(true);
    expect(t.press.endsLongPress('o1')).toBe(false);
  });

  it('a new press forgets a long press whose release landed elsewhere', () => {
    const t = setup();
    t.press.start('o1');
    vi.advanceTimersByTime(LONG_PRESS_MS);
    t.press.start('o1');
    t.press.cancel();
    expect(t.press.endsLongPress('o1')).toBe(false);
  });

  it('leaving the page stops a press still held', () => {
    const t = setup();
    t.press.start('o1');
    t.unmount();
    vi.advanceTimersByTime(LONG_PRESS_MS);
    expect(t.pressed).toEqual([]);
  });
});
