// A long list whose rows are laid out as the list's own style lays them out
// (its gap, each row its own height), of which only the rows in sight (and a
// stretch beyond each edge) are in the document; the rows out of sight are
// stood in for by empty spacers of their height. An order of hundreds of
// lines then costs the page the dozen rows a user sees, not hundreds.
//
// A row's height is measured once it has been drawn and kept by its key; a
// row not yet drawn counts as high as the rows most often measured (before
// any, `estimate`). Rows of one kind are all equally high, so the list is
// exactly as high as with every row drawn; a row that turns out higher than
// its estimate (a text that wraps) moves only what comes after it.
//
// Like WindowedList it follows the scrolling element around it, and the row
// that holds the focus stays in the document while it is scrolled away. Tab
// from the last drawn row reaches the next one, since the rows beyond the
// edge of sight are drawn too and the focus scrolls into sight.

import {
  Fragment, useCallback, useLayoutEffect, useRef, useState, type Key, type ReactElement, type ReactNode,
} from 'react';

export interface WindowedFlowListProps<T> {
  items: readonly T[];
  rowKey: (item: T, index: number) => Key;
  /** One element per row (the list's child). */
  renderRow: (item: T, index: number) => ReactElement;
  /** Height in px of a row before any row was measured. */
  estimate: number;
  /** How far beyond each edge of sight rows are drawn, in px. */
  overscan?: number;
  /** Drawn after the last row, always. */
  footer?: ReactNode;
  className?: string;
  label?: string;
  testId?: string;
}

interface Sight {
  top: number;
  height: number;
}

function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll' || overflowY === 'overlay') return node;
  }
  return null;
}

/** The first row whose bottom edge lies below `y`, by the rows' top offsets (ascending) and heights. */
function firstBelow(tops: readonly number[], heights: readonly number[], y: number): number {
  let low = 0;
  let high = tops.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (tops[mid] + heights[mid] <= y) low = mid + 1;
    else high = mid;
  }
  return low;
}

/** The rows to draw: those meeting the stretch from `from` to `to` (px below the list's top), plus `extra`. */
export function rowsToDraw(tops: readonly number[], heights: readonly number[], from: number, to: number, extra: readonly number[]): number[] {
  const drawn: number[] = [];
  for (let i = firstBelow(tops, heights, from); i < tops.length && tops[i] < to; i += 1) drawn.push(i);
  for (const index of extra) if (index >= 0 && index < tops.length && !drawn.includes(index)) drawn.push(index);
  return drawn.sort((a, b) => a - b);
}

function mostCommon(heights: ReadonlyMap<Key, number>, fallback: number): number {
  const counts = new Map<number, number>();
  let best = fallback;
  let bestCount = 0;
  for (const h of heights.values()) {
    const count = (counts.get(h) ?? 0) + 1;
    counts.set(h, count);
    if (count > bestCount) {
      best = h;
      bestCount = count;
    }
  }
  return best;
}

export function WindowedFlowList<T>({
  items, rowKey, renderRow, estimate, overscan = 600, footer, className, label, testId,
}: WindowedFlowListProps<T>) {
  const listRef = useRef<HTMLUListElement>(null);
  const scrollerRef = useRef<HTMLElement | null>(null);
  const measured = useRef(new Map<Key, number>());
  const gap = useRef(0);
  const [sight, setSight] = useState<Sight>(() => ({ top: 0, height: window.innerHeight }));
  // Bumped when a measurement changed a height, to lay the rows out again.
  const [, setVersion] = useState(0);
  const focused = useRef(-1);

  const keys = items.map(rowKey);
  const fallback = mostCommon(measured.current, estimate);
  const heights = keys.map((key) => measured.current.get(key) ?? fallback);
  const tops: number[] = [];
  let at = 0;
  for (const h of heights) {
    tops.push(at);
    at += h + gap.current;
  }
  const drawn = rowsToDraw(tops, heights, sight.top - overscan, sight.top + sight.height + overscan, [focused.current]);

  // Which rows are drawn follows from where the list stands in its scroller; draws again only when that changes.
  const layout = useRef({ tops, heights, drawn });
  layout.current = { tops, heights, drawn };
  const measureSight = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    const scroller = scrollerRef.current;
    const viewTop = scroller ? scroller.getBoundingClientRect().top : 0;
    const next = { top: viewTop - list.getBoundingClientRect().top, height: (scroller ? scroller.clientHeight : 0) || window.innerHeight };
    setSight((prev) => {
      const { tops: t, heights: h, drawn: d } = layout.current;
      const wanted = rowsToDraw(t, h, next.top - overscan, next.top + next.height + overscan, [focused.current]);
      return wanted.length === d.length && wanted.every((i, k) => i === d[k]) ? prev : next;
    });
  }, [overscan]);

  const keysRef = useRef(keys);
  keysRef.current = keys;
  const rowsOf = (list: HTMLUListElement) => [...list.children].filter((child) => !child.hasAttribute('data-flow-spacer'));

  // The drawn rows' heights (and the list's gap), read after each drawing, before the frame is painted, and
  // whenever the rows change size. Read as laid out: a page that slides in is scaled for a moment.
  const measureRows = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    let changed = false;
    const listGap = Number.parseFloat(getComputedStyle(list).rowGap) || 0;
    if (listGap !== gap.current) {
      gap.current = listGap;
      changed = true;
    }
    const scale = list.offsetHeight > 0 ? list.getBoundingClientRect().height / list.offsetHeight : 1;
    const { drawn: d } = layout.current;
    rowsOf(list).slice(0, d.length).forEach((row, k) => {
      const key = keysRef.current[d[k]];
      // To the engine's own unit of length, 1/64 px.
      const h = Math.round((row.getBoundingClientRect().height / (scale || 1)) * 64) / 64;
      if (h > 0 && measured.current.get(key) !== h) {
        measured.current.set(key, h);
        changed = true;
      }
    });
    if (changed) setVersion((v) => v + 1);
  }, []);

  const resizeRef = useRef<ResizeObserver | null>(null);
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return undefined;
    const scroller = scrollingAncestor(list);
    scrollerRef.current = scroller;
    const target: HTMLElement | Window = scroller ?? window;
    target.addEventListener('scroll', measureSight, { passive: true });
    window.addEventListener('resize', measureSight);
    const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(() => {
      measureRows();
      measureSight();
    });
    resize?.observe(scroller ?? document.documentElement);
    resizeRef.current = resize;
    return () => {
      target.removeEventListener('scroll', measureSight);
      window.removeEventListener('resize', measureSight);
      resize?.disconnect();
      resizeRef.current = null;
    };
  }, [measureSight, measureRows]);

  useLayoutEffect(() => {
    measureRows();
    measureSight();
    const list = listRef.current;
    const resize = resizeRef.current;
    if (list && resize) for (const row of rowsOf(list)) resize.observe(row);
  });

  const rowOf = (target: EventTarget | null) => {
    const list = listRef.current;
    if (!list || !(target instanceof Node)) return -1;
    const k = rowsOf(list).findIndex((row) => row.contains(target));
    return k >= 0 && k < drawn.length ? drawn[k] : -1;
  };

  // The rows out of sight between two drawn ones: one spacer as high as they are with the gaps between them.
  const spacer = (from: number, to: number) => {
    if (to <= from) return null;
    let h = (to - from - 1) * gap.current;
    for (let i = from; i < to; i += 1) h += heights[i];
    return <li key={`\u0000spacer-${from}`} aria-hidden data-flow-spacer="" style={{ height: h }} />;
  };

  const parts: ReactNode[] = [];
  let next = 0;
  for (const index of drawn) {
    parts.push(spacer(next, index));
    parts.push(<Fragment key={keys[index]}>{renderRow(items[index], index)}</Fragment>);
    next = index + 1;
  }
  parts.push(spacer(next, items.length));

  return (
    <ul
      ref={listRef}
      aria-label={label}
      data-testid={testId}
      className={className}
      onFocus={(event) => {
        focused.current = rowOf(event.target);
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) focused.current = -1;
      }}
    >
      {parts}
      {footer}
    </ul>
  );
}
