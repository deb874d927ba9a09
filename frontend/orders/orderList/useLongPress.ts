import { useCallback, useEffect, useRef } from 'react';

export const LONG_PRESS_MS = 600;

/**
 * Holding the pointer down on an order for 600 ms. The release that ends a
 * long press arrives as a click on the same card; `endsLongPress` tells the
 * click handler so, and that click must not act again (it would toggle off
 * the order the long press has just selected).
 */
export function useLongPress(onLongPress: (orderId: string) => void) {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const pressedId = useRef<string | null>(null);
  const latest = useRef(onLongPress);
  latest.current = onLongPress;

  const cancel = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  const start = useCallback(
    (orderId: string) => {
      cancel();
      pressedId.current = null;
      timer.current = setTimeout(() => {
        timer.current = null;
        pressedId.current = orderId;
        latest.current(orderId);
      }, LONG_PRESS_MS);
    },
    [cancel],
  );

  const endsLongPress = useCallback((orderId: string) => {
    const ends = pressedId.current === orderId;
    pressedId.current = null;
    return ends;
  }, []);

  // A press still held when the page is left selects nothing.
  useEffect(() => cancel, [cancel]);

  return { start, cancel, endsLongPress };
}
