// A long list of equal-height rows of which only the rows in sight (and a few
// beyond each edge) are in the document. The list does not scroll by itself:
// it follows the scrolling element around it (the page's "page-container"),
// so the page keeps its one scroll bar and the list's full height.
//
// Rows are drawn in places keyed by their position, not by their item: when
// the items change (a keystroke in a search) the drawn rows are updated in
// place instead of being taken down and built again, which halves the cost of
// a keystroke. So a row's component must keep no state of its own about its
// item; one that does must be keyed by the item inside the row.
//
// Keyboard use stays whole: the row holding the focus is kept in the document
// while it is scrolled away, the arrow keys, Home and End move between rows,
// and Tab at the edge of the drawn rows goes on to the next row instead of
// jumping past the rows that are not drawn.

import { useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';

export interface WindowedListProps<T> {
  items: readonly T[];
  /** Height of every row in px; each row is drawn at exactly this height. */
  rowHeight: number;
  renderRow: (item: T, index: number) => ReactNode;
  /** Rows drawn beyond each edge of the visible part. */
  overscan?: number;
  className?: string;
  label?: string;
}

export interface RowRange {
  first: number;
  /** One past the last row. */
  end: number;
}

/** The rows to draw for the part of the list in sight, from `top` (px below the list's top) for `height` px. */
export function rowsInSight(count: number, rowHeight: number, top: number, height: number, overscan: number): RowRange {
  if (count === 0 || rowHeight <= 0) return { first: 0, end: 0 };
  const first = Math.min(count, Math.max(0, Math.floor(top / rowHeight) - overscan));
  const end = Math.min(count, Math.max(first, Math.ceil((top + Math.max(height, 0)) / rowHeight) + overscan));
  return { first, end };
}

const FOCUSABLE = 'a[href],button,input,select,textarea,[tabindex]:not([tabindex="-1"])';

function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll' || overflowY === 'overlay') return node;
  }
  return null;
}

interface Sight {
  top: number;
  height: number;
}

export function WindowedList<T>({ items, rowHeight, renderRow, overscan = 3, className, label }: WindowedListProps<T>) {
  const listRef = useRef<HTMLUListElement>(null);
  const [sight, setSight] = useState<Sight>(() => ({ top: 0, height: window.innerHeight }));
  const [moveTo, setMoveTo] = useState<number | null>(null);
  const focused = useRef(-1);
  const shape = useRef({ rowHeight, overscan });
  shape.current = { rowHeight, overscan };

  // The scrolling element is found once: looking it up reads computed styles, too dear for every scroll.
  const scrollerRef = useRef<HTMLElement | null>(null);

  // Re-reads where the list stands in its scrolling element; draws again only when other rows come into sight.
  const measure = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    const scroller = scrollerRef.current;
    const viewTop = scroller ? scroller.getBoundingClientRect().top : 0;
    const viewHeight = (scroller ? scroller.clientHeight : 0) || window.innerHeight;
    const next = { top: viewTop - list.getBoundingClientRect().top, height: viewHeight };
    setSight((prev) => {
      // Compared as rows of an endless list: a list that is short or empty for now must still follow
      // the view, or the rows it draws when it grows again are those of where the view once was.
      const { rowHeight: h, overscan: o } = shape.current;
      const a = rowsInSight(Infinity, h, prev.top, prev.height, o);
      const b = rowsInSight(Infinity, h, next.top, next.height, o);
      return a.first === b.first && a.end === b.end ? prev : next;
    });
  }, []);

  // Scrolling, a new window size, and a list or view that grows or shrinks (a search, a filter) move the
  // rows under the part in sight. The size observer reports after layout, so reading positions there
  // costs no layout of its own.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return undefined;
    const scroller = scrollingAncestor(list);
    scrollerRef.current = scroller;
    const target: HTMLElement | Window = scroller ?? window;
    measure();
    target.addEventListener('scroll', measure, { passive: true });
    window.addEventListener('resize', measure);
    const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    resize?.observe(list);
    resize?.observe(scroller ?? document.documentElement);
    return () => {
      target.removeEventListener('scroll', measure);
      window.removeEventListener('resize', measure);
      resize?.disconnect();
    };
  }, [measure]);

  const range = rowsInSight(items.length, rowHeight, sight.top, sight.height, overscan);
  const drawn: number[] = [];
  for (let i = range.first; i < range.end; i += 1) drawn.push(i);
  for (const extra of [focused.current, moveTo ?? -1]) {
    if (extra >= 0 && extra < items.length && !drawn.includes(extra)) drawn.push(extra);
  }
  drawn.sort((a, b) => a - b);

  useLayoutEffect(() => {
    if (moveTo === null) return;
    const row = listRef.current?.querySelector<HTMLElement>(`[data-row-index="${moveTo}"]`);
    (row?.querySelector<HTMLElement>(FOCUSABLE) ?? row)?.focus();
    setMoveTo(null);
  }, [moveTo]);

  const rowOf = (target: EventTarget | null) => {
    const row = target instanceof Element ? target.closest<HTMLElement>('[data-row-index]') : null;
    return row ? Number(row.dataset.rowIndex) : -1;
  };

  const onKeyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    const at = rowOf(event.target);
    if (at < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
    const last = items.length - 1;
    let next: number | null = null;
    if (event.key === 'ArrowDown') next = Math.min(at + 1, last);
    else if (event.key === 'ArrowUp') next = Math.max(at - 1, 0);
    else if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = last;
    else if (event.key === 'Tab') {
      // Inside the drawn rows the browser's own order is right; only the step past their edge is ours.
      const step = event.shiftKey ? at - 1 : at + 1;
      if (step >= 0 && step <= last && !drawn.includes(step)) next = step;
    }
    if (next === null) return;
    event.preventDefault();
    if (next !== at) setMoveTo(next);
  };

  return (
    <ul
      ref={listRef}
      aria-label={label}
      className={className}
      style={{ position: 'relative', height: items.length * rowHeight }}
      onKeyDown={onKeyDown}
      onFocus={(event) => {
        focused.current = rowOf(event.target);
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) focused.current = -1;
      }}
    >
      {drawn.map((index) => (
        <li
          key={index}
          data-row-index={index}
          aria-posinset={index + 1}
          aria-setsize={items.length}
          // Each row is laid out and painted on its own, so a row that comes or goes costs only itself.
          style={{ position: 'absolute', top: index * rowHeight, left: 0, right: 0, height: rowHeight, contain: 'strict' }}
        >
          {renderRow(items[index], index)}
        </li>
      ))}
    </ul>
  );
}
