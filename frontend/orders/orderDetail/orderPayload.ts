// The two bodies with which the order detail page (and the batch page)
// update an order: the full body, built from the store order and the loaded
// order, and the status-only body.
import type { Order, OrderStatus } from '../../core/api/types';
import { orderNumberOf } from '../../core/format/orders';
import type { OrderStatusBody, OrderUpdateBody } from '../orderUpdateBody';
import { toNumber } from './orderAmounts';
import { heldDetails } from './orderDetails';

const orNull = (value: unknown): string | null => (value === undefined || value === null || value === '' ? null : String(value));
const given = (value: unknown) => value !== undefined && value !== null;

/**
 * The full update body. `store` is the order in the application state's
 * list, `loaded` the order with its lines as the page read it (null when the
 * read failed). Each override replaces its key's value and keeps its place.
 */
export function toOrderPayload(store: Order, loaded: Order | null, overrides: Partial<OrderUpdateBody> = {}): OrderUpdateBody {
  const body: OrderUpdateBody = {
    id: store.id,
    orderNumber: (loaded && orderNumberOf(loaded)) || orderNumberOf(store) || store.id,
    customerId: orNull(store.customer_id),
    customerName: store.customer_name ?? '',
    customerPhone: orNull(loaded?.customer_phone) ?? orNull(store.customer_phone),
    address: orNull(store.delivery_address),
    totalAmount: toNumber(store.total_amount),
    orderDate: store.created_at ?? new Date().toISOString(),
    status: (store.status || 'pending').toUpperCase(),
    paymentStatus: (store.payment_status || 'unpaid').toUpperCase(),
    paidAmount: toNumber(store.paid_amount),
    notes: [loaded?.notes, store.notes].find(given) ?? '',
    items: (loaded?.items ?? []).map((line) => ({
      id: line.id,
      productId: line.product_id,
      productName: line.product_name,
      price: toNumber(line.unit_price),
      quantity: toNumber(line.quantity),
      unit: line.unit ?? '',
    })),
    details: heldDetails(store, loaded),
    shopId: orNull(store.shop_id),
  };
  for (const key of Object.keys(overrides) as (keyof OrderUpdateBody)[]) {
    if (key in body) (body as unknown as Record<string, unknown>)[key] = overrides[key];
  }
  return body;
}

/** A change of the status alone: the one key, in lower case. */
export const statusBody = (status: OrderStatus): OrderStatusBody => ({ status });
