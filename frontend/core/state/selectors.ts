// Lookups over the application state's lists that stay cheap with thousands
// of records: each index is built once per list and rebuilt only when the
// store holds a new list (the setters and the loading actions always replace
// the array, never change it in place). Use the hooks in components and the
// plain functions in event handlers and other code.

import type { Customer, Order, Product } from '../api/types';
import { useAppStore, type AppState } from './appStore';

/** Memoises `build` on the identity of the one list it was last given. */
export function memoOnList<T, R>(build: (list: readonly T[]) => R): (list: readonly T[]) => R {
  let last: readonly T[] | undefined;
  let result: R;
  return (list) => {
    if (list !== last) {
      result = build(list);
      last = list;
    }
    return result;
  };
}

/** By id; where two records share an id the first one in the list wins, as a search from the top would find it. */
function byId<T extends { id: string }>(list: readonly T[]): Map<string, T> {
  const index = new Map<string, T>();
  for (const record of list) if (!index.has(record.id)) index.set(record.id, record);
  return index;
}

/** The orders of each customer id, in the order of the list. */
function byCustomer(orders: readonly Order[]): Map<string, Order[]> {
  const index = new Map<string, Order[]>();
  for (const order of orders) {
    const own = index.get(order.customer_id);
    if (own) own.push(order);
    else index.set(order.customer_id, [order]);
  }
  return index;
}

const customerIndex = memoOnList(byId<Customer>);
const productIndex = memoOnList(byId<Product>);
const orderIndex = memoOnList(byId<Order>);
const customerOrderIndex = memoOnList(byCustomer);

// One shared empty list, so a customer without orders gives the same value on every render.
const NO_ORDERS: readonly Order[] = Object.freeze([]);

export const selectCustomer = (state: Pick<AppState, 'customers'>, id: string | undefined): Customer | undefined =>
  id === undefined ? undefined : customerIndex(state.customers).get(id);

export const selectProduct = (state: Pick<AppState, 'products'>, id: string | undefined): Product | undefined =>
  id === undefined ? undefined : productIndex(state.products).get(id);

export const selectOrder = (state: Pick<AppState, 'orders'>, id: string | undefined): Order | undefined =>
  id === undefined ? undefined : orderIndex(state.orders).get(id);

/** The customer's orders in list order; the same array until the order list changes. */
export const selectOrdersOfCustomer = (state: AppState, customerId: string | undefined): readonly Order[] =>
  (customerId === undefined ? undefined : customerOrderIndex(state.orders).get(customerId)) ?? NO_ORDERS;

export const useCustomer = (id: string | undefined) => useAppStore((s) => selectCustomer(s, id));
export const useProduct = (id: string | undefined) => useAppStore((s) => selectProduct(s, id));
export const useOrder = (id: string | undefined) => useAppStore((s) => selectOrder(s, id));
export const useOrdersOfCustomer = (customerId: string | undefined) =>
  useAppStore((s) => selectOrdersOfCustomer(s, customerId));

export const customerById = (id: string | undefined) => selectCustomer(useAppStore.getState(), id);
export const productById = (id: string | undefined) => selectProduct(useAppStore.getState(), id);
export const orderById = (id: string | undefined) => selectOrder(useAppStore.getState(), id);
export const ordersOfCustomer = (customerId: string | undefined) =>
  selectOrdersOfCustomer(useAppStore.getState(), customerId);

/**
 * True while `list` (one of the store's lists, or what a page shows of it) is
 * empty only because the pull has not ended yet: the page shows its loading
 * state then, not its "暂无…".
 */
export function useAwaitingList(list: readonly unknown[]): boolean {
  const awaitingPull = useAppStore((s) => s.awaitingPull);
  return awaitingPull && list.length === 0;
}
