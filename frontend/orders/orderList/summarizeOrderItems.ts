// The products of a selection of orders, added up by name.

import type { Order } from '../../core/api/types';

export interface SummaryRow {
  name: string;
  unit: string;
  qty: number;
}

type LooseItem = { product_name?: unknown; productName?: unknown; unit?: unknown; quantity?: unknown };

/**
 * One row per product name, in the order the names are first met. Items of
 * one name in another unit go into the same row, which keeps the first unit.
 * Only orders that carry their items (as the service's list sends them) count.
 */
export function summarizeOrderItems(orders: readonly Order[]): SummaryRow[] {
  const rows = new Map<string, SummaryRow>();
  for (const order of orders) {
    const items: unknown = order.items;
    if (!Array.isArray(items)) continue;
    for (const item of items as LooseItem[]) {
      const name = item?.product_name || item?.productName;
      if (!name) continue;
      const key = String(name);
      let row = rows.get(key);
      if (!row) {
        row = { name: key, unit: item.unit ? String(item.unit) : '', qty: 0 };
        rows.set(key, row);
      }
      row.qty += Number(item.quantity) || 0;
    }
  }
  return [...rows.values()];
}
