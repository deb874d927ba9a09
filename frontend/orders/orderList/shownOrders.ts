// Which orders the list shows, in which order, and what they add up to.

import type { Order } from '../../core/api/types';
import { newestFirst } from '../../core/format/orders';
import { memoOnList } from '../../core/state/selectors';
import type { OrderStatusFilter, PaymentStatusFilter } from './orderStyles';

export interface OrderFilter {
  /** Plain, case-sensitive substring of the customer's name, the order's customer name or its notes. */
  search: string;
  status: OrderStatusFilter;
  payment: PaymentStatusFilter;
}

/** A missing or unreadable amount counts as 0. */
export const amountOf = (value: unknown): number => Number(value) || 0;

/** The creation time when it is one that can be shown; an entry may carry none, or another kind of value. */
export function createdTime(order: Pick<Order, 'created_at'>): string | number | undefined {
  const at: unknown = order.created_at;
  return typeof at === 'string' || typeof at === 'number' ? at : undefined;
}

// Filtering keeps the order of the list, so sorting once per list is enough,
// however often the search changes.
export const ordersNewestFirst = memoOnList((orders: readonly Order[]) => newestFirst(orders));

const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

/**
 * What the search looks in, per order of the list: the customer's name, the
 * order's customer name and its notes, joined by line breaks (which a search
 * field cannot hold, so no match runs across two of them). One text per order
 * makes one substring test per order and keystroke instead of three.
 */
export function searchTexts(orders: readonly Order[], customerNameOf: (customerId: string) => string | undefined): string[] {
  return orders.map((o) => `${textOf(customerNameOf(o.customer_id))}\n${textOf(o.customer_name)}\n${textOf(o.notes)}`);
}

/**
 * A search over the texts of one list that remembers its last answer: text
 * typed on to the last search can only narrow it, so only the last matches
 * are looked at again. Answers the places of the matching orders, in order.
 */
export function createOrderSearch(texts: readonly string[]): (search: string) => readonly number[] {
  let last: { search: string; places: number[] } | null = null;
  return (search) => {
    if (last && last.search === search) return last.places;
    const places: number[] = [];
    if (last && search.includes(last.search)) {
      for (const i of last.places) if (texts[i].includes(search)) places.push(i);
    } else {
      for (let i = 0; i < texts.length; i += 1) if (search === '' || texts[i].includes(search)) places.push(i);
    }
    last = { search, places };
    return places;
  };
}

/** The orders at the search's places that the two chips let through, in the order of the list. */
export function ordersAt(
  orders: readonly Order[],
  places: readonly number[],
  { status, payment }: Pick<OrderFilter, 'status' | 'payment'>,
): Order[] {
  const shown: Order[] = [];
  for (const i of places) {
    const o = orders[i];
    if ((status === 'all' || o.status === status) && (payment === 'all' || o.payment_status === payment)) shown.push(o);
  }
  return shown;
}

/** The orders that pass the filter, in the order of `sorted`. */
export function filterOrders(
  sorted: readonly Order[],
  customerNameOf: (customerId: string) => string | undefined,
  filter: OrderFilter,
): Order[] {
  return ordersAt(sorted, createOrderSearch(searchTexts(sorted, customerNameOf))(filter.search), filter);
}

export interface OrderFigures {
  /** "总金额": the totals of the shown orders. */
  total: number;
  /** "待收款": what is still to be collected on the shown orders not marked paid. */
  outstanding: number;
}

export function orderFigures(shown: readonly Order[]): OrderFigures {
  let total = 0;
  let outstanding = 0;
  for (const o of shown) {
    total += amountOf(o.total_amount);
    if (o.payment_status !== 'paid') outstanding += amountOf(o.total_amount) - amountOf(o.paid_amount);
  }
  return { total, outstanding };
}

/**
 * The payment badge of a card follows the amounts, so an order paid in full
 * reads "已付款" even while its stored status lags behind.
 */
export function cardPaymentKey(order: Pick<Order, 'total_amount' | 'paid_amount' | 'payment_status'>): string {
  const total = amountOf(order.total_amount);
  const paid = amountOf(order.paid_amount);
  if (total > 0 && paid >= total) return 'paid';
  if (paid > 0) return 'partial';
  return order.payment_status || 'unpaid';
}
