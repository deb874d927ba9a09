// The two bodies with which the order detail page (and the batch page)
// update an order: the full body, built from the order as held and the
// order with its lines, and the status-only body.
import type { Order, OrderStatus } from '../api/types';
import { roundMoney } from '../format/money';
import { customerPhoneOf, deliveryDateOf, orderNumberOf } from '../format/orders';
import type { OrderStatusBody, OrderUpdateBody } from './orderUpdateBody';
import { toNumber } from './orderAmounts';
import { heldDetails } from './orderDetails';

const orNull = (value: unknown): string | null => (value === undefined || value === null || value === '' ? null : String(value));
const given = (value: unknown) => value !== undefined && value !== null;

/**
 * The full update body. `store` is the order as held (the writes pass the
 * service's record just read), `loaded` the order with its lines (null when
 * the read failed). Each override replaces its key's value and keeps its place.
 */
export function toOrderPayload(store: Order, loaded: Order | null, overrides: Partial<OrderUpdateBody> = {}): OrderUpdateBody {
  const body: OrderUpdateBody = {
    id: store.id,
    orderNumber: (loaded && orderNumberOf(loaded)) || orderNumberOf(store) || store.id,
    customerId: orNull(store.customer_id),
    customerName: store.customer_name ?? '',
    customerPhone: orNull(loaded && customerPhoneOf(loaded)) ?? orNull(customerPhoneOf(store)),
    address: orNull(store.delivery_address),
    totalAmount: roundMoney(store.total_amount),
    orderDate: store.created_at ?? new Date().toISOString(),
    status: (store.status || 'pending').toUpperCase(),
    paymentStatus: (store.payment_status || 'unpaid').toUpperCase(),
    paidAmount: roundMoney(store.paid_amount),
    notes: [loaded?.notes, store.notes].find(given) ?? '',
    // A whole body carries the expected date too, so that a service that
    // replaces what a body leaves out keeps it.
    deliveryDate: orNull(deliveryDateOf(store)),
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
