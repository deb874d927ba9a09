import type { Order, OrderStatus } from '../api/types';

type Numbered = Pick<Order, 'id' | 'order_number' | 'orderNumber'>;

/** The order's own number, as the service sends it under either key; "" when it has none. */
export function orderNumberOf(order: Partial<Numbered>): string {
  return String(order.order_number || order.orderNumber || '');
}

/** How an order is named on screen: its number, else the first 8 characters of its id in upper case. */
export function orderLabel(order: Numbered): string {
  return orderNumberOf(order) || String(order.id ?? '').slice(0, 8).toUpperCase();
}

/** The badge class of each order status. */
export const ORDER_STATUS_BADGE: Record<OrderStatus, string> = {
  pending: 'badge-orange',
  confirmed: 'badge-blue',
  processing: 'badge-purple',
  shipping: 'badge-blue',
  delivered: 'badge-teal',
  completed: 'badge-green',
  cancelled: 'badge-slate',
  returned: 'badge-red',
};

/**
 * Newest first by `created_at`, compared as text (ISO times sort in time
 * order); a copy, so the store's list keeps its order. Equal times keep their
 * order in the list.
 */
export function newestFirst<T extends { created_at?: unknown }>(records: readonly T[]): T[] {
  return [...records].sort((a, b) => String(b.created_at ?? '').localeCompare(String(a.created_at ?? '')));
}

type Loose = Record<string, unknown>;

const firstText = (record: Loose, keys: readonly string[]): string => {
  for (const key of keys) {
    const value = record[key];
    if (typeof value === 'string' && value !== '') return value;
  }
  return '';
};

/** The customer's phone as the order carries it, under either key; "" when it has none. */
export const customerPhoneOf = (order: Loose): string => firstText(order, ['customer_phone', 'customerPhone']);

/** The order's expected delivery date as stored, under either key; "" when it has none. */
export const deliveryDateOf = (order: Loose): string => firstText(order, ['delivery_date', 'deliveryDate']);
