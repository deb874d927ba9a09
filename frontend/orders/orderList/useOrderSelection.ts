import { useCallback, useState } from 'react';

/** Multi-selection of the order list: whether it is on, and the ids chosen (shown or not). */
export function useOrderSelection() {
  const [multiSelect, setMultiSelect] = useState(false);
  const [selection, setSelection] = useState<ReadonlySet<string>>(() => new Set());

  const toggle = useCallback((id: string) => {
    setSelection((prev) => {
      const next = new Set(prev);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }, []);

  /** Switches multi-selection on with exactly this order chosen (a long press). */
  const startWith = useCallback((id: string) => {
    setMultiSelect(true);
    setSelection(new Set([id]));
  }, []);

  const chooseExactly = useCallback((ids: readonly string[]) => setSelection(new Set(ids)), []);

  /** A deleted order leaves the selection, so the bar counts only orders that exist. */
  const forget = useCallback((id: string) => {
    setSelection((prev) => {
      if (!prev.has(id)) return prev;
      const next = new Set(prev);
      next.delete(id);
      return next;
    });
  }, []);

  const exit = useCallback(() => {
    setMultiSelect(false);
    setSelection(new Set());
  }, []);

  return { multiSelect, selection, toggle, startWith, chooseExactly, forget, exit };
}
