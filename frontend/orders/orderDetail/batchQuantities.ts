// How much of each order line is still to be delivered, and what a typed
// batch quantity becomes.
import type { OrderItem } from '../../core/api/types';
import { toNumber } from '../../core/orders/orderAmounts';
import type { BatchItem, DeliveryBatch } from '../../core/orders/orderDetails';

type Line = Pick<OrderItem, 'id' | 'product_id' | 'quantity'>;

export interface LineAllowance {
  ordered: number;
  allocated: number;
  remaining: number;
}

/** Of one batch's items, the place of the first for each product id and for each line id. */
interface BatchIndex {
  items: readonly BatchItem[];
  byProduct: Map<unknown, number>;
  byLine: Map<unknown, number>;
}

function indexBatch(batch: DeliveryBatch): BatchIndex {
  const items = batch.items ?? [];
  const byProduct = new Map<unknown, number>();
  const byLine = new Map<unknown, number>();
  items.forEach((item, place) => {
    if (item.productId !== undefined && !byProduct.has(item.productId)) byProduct.set(item.productId, place);
    if (item.orderItemId !== undefined && !byLine.has(item.orderItemId)) byLine.set(item.orderItemId, place);
  });
  return { items, byProduct, byLine };
}

/** What one batch carries of a line: its first item for the line's product or the line itself. */
function carried({ items, byProduct, byLine }: BatchIndex, line: Line): number {
  const place = Math.min(byProduct.get(line.product_id) ?? Infinity, byLine.get(line.id) ?? Infinity);
  return place === Infinity ? 0 : toNumber(items[place].quantity);
}

/**
 * What is ordered, already in batches and still to deliver of each line, in
 * the lines' order. The batches are indexed once, so a dialog of hundreds of
 * lines costs one pass over the batches and one over the lines.
 */
export function lineAllowances(lines: readonly Line[], batches: readonly DeliveryBatch[]): LineAllowance[] {
  const indexed = batches.map(indexBatch);
  return lines.map((line) => {
    const ordered = toNumber(line.quantity);
    let allocated = 0;
    for (const batch of indexed) allocated += carried(batch, line);
    return { ordered, allocated, remaining: Math.max(0, ordered - allocated) };
  });
}

export const lineAllowance = (line: Line, batches: readonly DeliveryBatch[]): LineAllowance => lineAllowances([line], batches)[0];

/** The quantity a new batch offers for a line before the user changes it. */
export const offeredQuantity = ({ ordered, remaining }: LineAllowance): number => Math.min(ordered, remaining);

/** A typed quantity: read as a whole number (a non-number is 0), then kept within 0 … remaining. */
export function clampQuantity(typed: string, remaining: number): number {
  const whole = Math.trunc(Number.parseFloat(typed));
  if (!Number.isFinite(whole)) return 0;
  return Math.min(Math.max(whole, 0), remaining);
}
