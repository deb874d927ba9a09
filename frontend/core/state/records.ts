// The one write road of the business records: the service first, then the
// local cache, then the application state's list. Pages call it in one line:
//
//   const created = await customerWrites.create(body);
//   await productWrites.update(product.id, input);
//   await orderWrites.update(order.id, { status }, (listed) => ({ ...listed, status }));
//
// - A call rejects only when the service call failed. Nothing has changed
//   then; the page shows `failureToast('<action>', error)` ("保存失败：…").
// - Once the service has answered, the call resolves with that answer. A
//   cache step that fails after it is written to the console and told by the
//   "info" toast "已保存，本地缓存未更新" ("订单已创建，本地缓存未更新" for a
//   new order); the list still follows the answer, and the page goes on as
//   after a full success (a retry would make a second record on the service).
// - Pages keep their own success toasts and page changes.
// - Each list change applies to the list as it is when the service (and the
//   cache) have answered, so a pull that finished meanwhile is not undone.
//
// What each kind keeps in the cache:
//   products   create, update: the service's answer; delete: the row is marked inactive.
//   customers  create: the answer unchanged; update: the list's new entry; delete: the row goes.
//   orders     create: the answer, read as an order record, as its row and list entry, then
//              its items read back from the service; every other change leaves the cache
//              alone until a pull overwrites the row.

import { apiClient } from '../api/client';
import { normalizeOrder } from '../api/normalize';
import type { Customer, Order, Product, ProductInput, ServiceObject } from '../api/types';
import { LocalDb } from '../db/localDb';
import { toast } from '../ui/toast';
import { useAppStore, type AppState } from './appStore';

export const CACHE_NOT_UPDATED = '已保存，本地缓存未更新';
export const ORDER_CREATED_CACHE_NOT_UPDATED = '订单已创建，本地缓存未更新';

type ListName = 'products' | 'customers' | 'orders';
type ListOf<N extends ListName> = AppState[N];
type EntryOf<N extends ListName> = ListOf<N>[number];

const SETTERS = { products: 'setProducts', customers: 'setCustomers', orders: 'setOrders' } as const;

function setList<N extends ListName>(name: N, next: (list: ListOf<N>) => EntryOf<N>[]): void {
  const state = useAppStore.getState();
  const list = state[name] as ListOf<N>;
  (state[SETTERS[name]] as (list: EntryOf<N>[]) => void)(next(list));
}

const atHead = <N extends ListName>(name: N, entry: EntryOf<N>) => setList(name, (list) => [entry, ...list]);
const inPlace = <N extends ListName>(name: N, id: string, change: (listed: EntryOf<N>) => EntryOf<N>) =>
  setList(name, (list) => list.map((e: EntryOf<N>) => (e.id === id ? change(e) : e)));
const without = <N extends ListName>(name: N, id: string) =>
  setList(name, (list) => list.filter((e: EntryOf<N>) => e.id !== id));
const listed = <N extends ListName>(name: N, id: string): EntryOf<N> | undefined =>
  (useAppStore.getState()[name] as EntryOf<N>[]).find((e) => e.id === id);

/** Runs a cache step; a failure there is told, never thrown, since the service already holds the change. */
async function cacheStep(step: () => Promise<unknown>, notice = CACHE_NOT_UPDATED): Promise<void> {
  try {
    await step();
  } catch (error) {
    console.error('本地缓存写入失败:', error);
    toast(notice, 'info');
  }
}

/** Service, then cache, then list; only the service's failure reaches the caller. */
async function write<A>(send: () => Promise<A>, cache: ((answer: A) => Promise<unknown>) | null, list: (answer: A) => void) {
  const answer = await send();
  if (cache) await cacheStep(() => cache(answer));
  list(answer);
  return answer;
}

export const productWrites = {
  /**
   * POST /products. `send` replaces the service step when it is more than one
   * call (creating, then attaching a picture); it must resolve with the product to keep.
   */
  create(input: ProductInput, send: (input: ProductInput) => Promise<Product> = (i) => apiClient.createProduct(i)) {
    return write(() => send(input), (p) => LocalDb.upsertProduct(p), (p) => atHead('products', p));
  },

  /**
   * PUT /products/{id}. The cache takes the answer; the list takes `entry`
   * of the listed product and the answer, the answer itself by default.
   */
  update(id: string, input: ProductInput, entry: (listed: Product, answer: Product) => Product = (_l, a) => a) {
    return write(
      () => apiClient.updateProduct(id, input),
      (p) => LocalDb.upsertProduct(p),
      (answer) => inPlace('products', id, (l) => entry(l, answer)),
    );
  },

  /** DELETE /products/{id}; the cached row stays, inactive, and the product leaves the list. */
  remove(id: string) {
    return write(() => apiClient.deleteProduct(id), () => LocalDb.deleteProduct(id), () => without('products', id));
  },
};

/** A customer after an update: the listed one, overlaid with what was sent and what the service answered. */
function updatedCustomer(id: string, body: object, answer: unknown): Customer {
  const reply = answer && typeof answer === 'object' ? answer : {};
  return { ...listed('customers', id), ...body, ...reply, id } as Customer;
}

export const customerWrites = {
  /** POST /customers; the answer, unmapped, goes into the cache and to the head of the list. */
  create(body: object) {
    return write(
      () => apiClient.createCustomer<Customer>(body),
      (c) => LocalDb.upsertCustomer(c),
      (c) => atHead('customers', c),
    );
  },

  /** PUT /customers/{id}; every key of the body is sent, so a field sent as "" is cleared. */
  async update(id: string, body: object) {
    const answer = await apiClient.updateCustomer<unknown>(id, body);
    const entry = updatedCustomer(id, body, answer);
    await cacheStep(() => LocalDb.upsertCustomer(entry));
    inPlace('customers', id, () => entry);
    return answer;
  },

  /** DELETE /customers/{id}; the cached row goes too. */
  remove(id: string) {
    return write(() => apiClient.deleteCustomer(id), () => LocalDb.deleteCustomer(id), () => without('customers', id));
  },
};

/** A new order's row, then its items as the service reads them back. */
async function cacheNewOrder(order: Order): Promise<void> {
  await LocalDb.upsertOrder(order);
  if (!order.id) return;
  const { items } = await apiClient.getOrder(order.id);
  if (items && items.length > 0) await LocalDb.upsertOrderItems(order.id, items);
}

// The service answers a creation in its own camelCase form, while the cache
// and the list read an order by the record's snake_case keys: read as a record
// (every key of the answer kept), the new order shows its customer, amounts
// and time at once instead of blanks until the next pull.
const newOrderRecord = (answer: ServiceObject): Order => normalizeOrder(answer);

export const orderWrites = {
  /**
   * POST /orders; the answer, read as an order record, is cached with its
   * items and put at the head of the list. Resolves with the answer as sent.
   */
  async create(body: object) {
    const answer = await apiClient.createOrder<ServiceObject>(body);
    const order = newOrderRecord(answer);
    await cacheStep(() => cacheNewOrder(order), ORDER_CREATED_CACHE_NOT_UPDATED);
    atHead('orders', order);
    return answer;
  },

  /**
   * PUT /orders/{id} with a full update or a status-only body. Only the list
   * changes: `entry` makes the new entry from the listed order and the answer.
   */
  update<A = unknown>(id: string, body: object, entry: (listed: Order, answer: A) => Order) {
    return write(
      () => apiClient.updateOrder<A>(id, body),
      null,
      (answer) => inPlace('orders', id, (l) => entry(l, answer)),
    );
  },

  /** DELETE /orders/{id}; the order leaves the list, its cached row stays until a pull. */
  remove(id: string) {
    return write(() => apiClient.deleteOrder(id), null, () => without('orders', id));
  },
};
