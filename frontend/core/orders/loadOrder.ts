// The order with its lines, for the pages that send the full update body: the
// cache first, the service when the cache has no lines for it. The cached row
// is as old as the last pull (edits of an order leave it alone), so of a
// cached order only the lines are taken: its notes would hide newer ones that
// the listed order holds.
import { useEffect, useState } from 'react';
import { apiClient } from '../api/client';
import type { Order } from '../api/types';
import { LocalDb } from '../db/localDb';

export async function loadOrderWithLines(id: string): Promise<Order | null> {
  const cached = await LocalDb.getOrderWithItems(id).catch(() => null);
  if (cached && cached.items.length > 0) {
    const { notes: _older, ...withLines } = cached;
    return withLines as Order;
  }
  return apiClient.getOrder(id);
}

/**
 * Loads the order whenever `id` changes. A failed service read is logged and
 * keeps what was loaded before; an answer for an id the page has left is dropped.
 */
export function useLoadedOrder(id: string | undefined) {
  const [loading, setLoading] = useState(Boolean(id));
  const [loaded, setLoaded] = useState<Order | null>(null);
  useEffect(() => {
    if (!id) {
      setLoading(false);
      return;
    }
    let current = true;
    setLoading(true);
    loadOrderWithLines(id)
      .then((order) => current && setLoaded(order))
      .catch((error: unknown) => console.error('加载订单失败', error))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [id]);
  return { loading, loaded, setLoaded };
}
