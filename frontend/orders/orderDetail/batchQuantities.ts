// How much of each order line is still to be delivered, and what a typed
// batch quantity becomes.
import type { OrderItem } from '../../core/api/types';
import { toNumber } from '../../core/orders/orderAmounts';
import type { DeliveryBatch } from '../../core/orders/orderDetails';

type Line = Pick<OrderItem, 'id' | 'product_id' | 'quantity'>;

export interface LineAllowance {
  ordered: number;
  allocated: number;
  remaining: number;
}

/** What the batches already carry of one line: per batch, its first item for the line's product or the line itself. */
export function allocatedOf(line: Line, batches: readonly DeliveryBatch[]): number {
  let allocated = 0;
  for (const batch of batches) {
    const item = (batch.items ?? []).find(
      (i) => (i.productId !== undefined && i.productId === line.product_id) || (i.orderItemId !== undefined && i.orderItemId === line.id),
    );
    if (item) allocated += toNumber(item.quantity);
  }
  return allocated;
}

export function lineAllowance(line: Line, batches: readonly DeliveryBatch[]): LineAllowance {
  const ordered = toNumber(line.quantity);
  const allocated = allocatedOf(line, batches);
  return { ordered, allocated, remaining: Math.max(0, ordered - allocated) };
}

/** The quantity a new batch offers for a line before the user changes it. */
export const offeredQuantity = ({ ordered, remaining }: LineAllowance): number => Math.min(ordered, remaining);

/** A typed quantity: read as a whole number (a non-number is 0), then kept within 0 … remaining. */
export function clampQuantity(typed: string, remaining: number): number {
  const whole = Math.trunc(Number.parseFloat(typed));
  if (!Number.isFinite(whole)) return 0;
  return Math.min(Math.max(whole, 0), remaining);
}
