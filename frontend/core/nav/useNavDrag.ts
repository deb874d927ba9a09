import { useCallback, useState, type DragEvent } from 'react';

/**
 * Drag-and-drop reordering of the navigation entries. Positions count over the
 * whole stored list, so both groups share one set of positions.
 */
export function useNavDrag(reorder: (from: number, to: number) => void) {
  const [source, setSource] = useState<number | null>(null);
  const [hovered, setHovered] = useState<number | null>(null);

  const start = useCallback((position: number) => (event: DragEvent<HTMLElement>) => {
    event.stopPropagation();
    event.dataTransfer.effectAllowed = 'move';
    // WebKit starts no drag without some data on it.
    event.dataTransfer.setData('text/plain', String(position));
    setSource(position);
  }, []);

  const over = useCallback((position: number) => (event: DragEvent<HTMLElement>) => {
    event.preventDefault();
    event.stopPropagation();
    event.dataTransfer.dropEffect = 'move';
    setHovered(position);
  }, []);

  const drop = useCallback(
    (position: number) => (event: DragEvent<HTMLElement>) => {
      event.preventDefault();
      if (source !== null && source !== position) reorder(source, position);
      setSource(null);
      setHovered(null);
    },
    [source, reorder],
  );

  // Every drag ends here, dropped on an entry, elsewhere or cancelled; a
  // source kept past its drag would be moved by the next drop of anything.
  const end = useCallback(() => {
    setSource(null);
    setHovered(null);
  }, []);

  const isDragOver = (position: number) => source !== null && hovered === position && source !== position;

  return { start, over, drop, end, isDragOver };
}

/** Keeps the browser view from handling drops that land between the entries. */
export function swallowDrag(event: DragEvent<HTMLElement>): void {
  event.preventDefault();
}
