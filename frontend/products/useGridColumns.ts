import { useEffect, useState } from 'react';

// The card grid has one, two or three columns by window width (at the
// style sheet's md and xl breakpoints); the windowed list needs the number
// itself to cut the cards into rows.
const QUERIES = ['(min-width: 1280px)', '(min-width: 768px)'] as const;

function columnsNow(): number {
  if (typeof window.matchMedia !== 'function') return 1;
  if (window.matchMedia(QUERIES[0]).matches) return 3;
  return window.matchMedia(QUERIES[1]).matches ? 2 : 1;
}

export function useGridColumns(): number {
  const [columns, setColumns] = useState(columnsNow);
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return undefined;
    const lists = QUERIES.map((q) => window.matchMedia(q));
    const update = () => setColumns(columnsNow());
    lists.forEach((list) => list.addEventListener('change', update));
    return () => lists.forEach((list) => list.removeEventListener('change', update));
  }, []);
  return columns;
}

/** Cuts a list into rows of `size`. */
export function inRows<T>(items: readonly T[], size: number): T[][] {
  const rows: T[][] = [];
  for (let i = 0; i < items.length; i += size) rows.push(items.slice(i, i + size));
  return rows;
}
