import { useCallback, useRef, useState } from 'react';
import { apiClient } from '../core/api/client';
import type { StockRecord } from '../core/api/types';
import { newestMovementsFirst } from './movements';

/** The stock movements, fetched whole on demand and held while the page is shown. */
export function useStockMovements() {
  const [records, setRecords] = useState<StockRecord[]>([]);
  const [loading, setLoading] = useState(false);
  const inFlight = useRef(false);

  const load = useCallback(async () => {
    // One load at a time: the tab's opening and the buttons may all ask at once.
    if (inFlight.current) return;
    inFlight.current = true;
    setLoading(true);
    try {
      setRecords(newestMovementsFirst(await apiClient.getStockRecords()));
    } catch (error) {
      console.error('加载库存记录失败', error);
    } finally {
      inFlight.current = false;
      setLoading(false);
    }
  }, []);

  return { records, loading, load };
}
