// Which orders the list shows, in which order, and what they add up to.

import type { Order } from '../../core/api/types';
import { fromFen, toFen } from '../../core/format/money';
import { newestFirst } from '../../core/format/orders';
import { memoOnList } from '../../core/state/selectors';
import { createTextSearch, searchText } from '../../core/state/textSearch';
import type { OrderStatusFilter, PaymentStatusFilter } from './orderStyles';

export interface OrderFilter {
  /** Plain, case-sensitive substring of the customer's name, the order's customer name or its notes. */
  search: string;
  status: OrderStatusFilter;
  payment: PaymentStatusFilter;
}

/** The creation time when it is one that can be shown; an entry may carry none, or another kind of value. */
export function createdTime(order: Pick<Order, 'created_at'>): string | number | undefined {
  const at: unknown = order.created_at;
  return typeof at === 'string' || typeof at === 'number' ? at : undefined;
}

// Filtering keeps the order of the list, so sorting once per list is enough,
// however often the search changes.
export const ordersNewestFirst = memoOnList((orders: readonly Order[]) => newestFirst(orders));

/**
 * What the search looks in, per order of the list: the customer's name, the
 * order's customer name and its notes.
 */
export function searchTexts(orders: readonly Order[], customerNameOf: (customerId: string) => string | undefined): string[] {
  return orders.map((o) => searchText(customerNameOf(o.customer_id), o.customer_name, o.notes));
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
  return ordersAt(sorted, createTextSearch(searchTexts(sorted, customerNameOf))(filter.search), filter);
}

export interface OrderFigures {
  /** "总金额": the totals of the shown orders. */
  total: number;
  /** "待收款": what is still to be collected on the shown orders not marked paid. */
  outstanding: number;
}

// An order's share of the figures in fen, worked out once per order record (a changed order is a new
// record): a keystroke adds up to every order of the list, and turning ten thousand amounts into fen
// again at each one took most of a frame.
const figureFen = new WeakMap<Order, { total: number; outstanding: number }>();

function figuresOf(order: Order): { total: number; outstanding: number } {
  let fen = figureFen.get(order);
  if (!fen) {
    const total = toFen(order.total_amount);
    fen = { total, outstanding: order.payment_status !== 'paid' ? total - toFen(order.paid_amount) : 0 };
    figureFen.set(order, fen);
  }
  return fen;
}

export function orderFigures(shown: readonly Order[]): OrderFigures {
  let totalFen = 0;
  let outstandingFen = 0;
  for (const o of shown) {
    const fen = figuresOf(o);
    totalFen += fen.total;
    outstandingFen += fen.outstanding;
  }
  return { total: fromFen(totalFen), outstanding: fromFen(outstandingFen) };
}

/**
 * The payment badge of a card follows the amounts, so an order paid in full
 * reads "已付款" even while its stored status lags behind.
 */
export function cardPaymentKey(order: Pick<Order, 'total_amount' | 'paid_amount' | 'payment_status'>): string {
  const total = toFen(order.total_amount);
  const paid = toFen(order.paid_amount);
  if (total > 0 && paid >= total) return 'paid';
  if (paid > 0) return 'partial';
  return order.payment_status || 'unpaid';
}
