// The data-access object of the cache: every read and write of its rows. Each
// operation opens the database (through withCache, which also keeps it the
// signed-in user's) and runs its statements through the shell's SQL service;
// errors of the service pass to the caller unchanged.
import type { Customer, Order, OrderItem, Product } from '../api/types';
import type { BindValue } from '../bridge/sql';
import { withCache } from './cacheOwner';
import {
  CUSTOMERS,
  ORDER_ITEMS,
  ORDERS,
  PRODUCTS,
  SYNC_META,
  insertStatement,
  type TableDef,
} from './schema';
import { pullWrite, type PulledLists } from './pullWrite';
import { bindFields, fromFlag } from './values';

const SQL = {
  selectProducts: 'SELECT * FROM products WHERE is_active=1 ORDER BY updated_at DESC',
  upsertProduct: insertStatement(PRODUCTS),
  deleteProduct: 'UPDATE products SET is_active=0, pending_sync=1 WHERE id=?',
  selectCustomers: 'SELECT * FROM customers ORDER BY updated_at DESC',
  upsertCustomer: insertStatement(CUSTOMERS),
  deleteCustomer: 'DELETE FROM customers WHERE id=?',
  selectOrders: 'SELECT * FROM orders ORDER BY created_at DESC',
  selectOrder: 'SELECT * FROM orders WHERE id=?',
  selectOrderItems: 'SELECT * FROM order_items WHERE order_id=?',
  upsertOrder: insertStatement(ORDERS),
  deleteOrderItems: 'DELETE FROM order_items WHERE order_id=?',
  insertOrderItem: insertStatement(ORDER_ITEMS, 'INSERT INTO'),
  selectSyncMeta: 'SELECT value FROM sync_meta WHERE key=?',
  upsertSyncMeta: insertStatement(SYNC_META),
} as const;

type Row = Record<string, unknown>;

function select<T = Row>(query: string, values: unknown[] = []): Promise<T[]> {
  return withCache((db) => db.select<T[]>(query, values as BindValue[]));
}

async function execute(query: string, values: unknown[]): Promise<void> {
  await withCache((db) => db.execute(query, values as BindValue[]));
}

const bind = (record: object, def: TableDef) =>
  bindFields(
    record as Row,
    def.columns.map((c) => c.name),
    def.flags,
  );

export const LocalDb = {
  async getProducts(): Promise<Product[]> {
    const rows = await select(SQL.selectProducts);
    return rows.map(
      (r) => ({ ...r, is_active: fromFlag(r.is_active), pending_sync: fromFlag(r.pending_sync) }) as Product,
    );
  },

  upsertProduct(product: Product): Promise<void> {
    return execute(SQL.upsertProduct, bind(product, PRODUCTS));
  },

  /** The row stays, inactive and marked pending. */
  deleteProduct(id: string): Promise<void> {
    return execute(SQL.deleteProduct, [id]);
  },

  async getCustomers(): Promise<Customer[]> {
    const rows = await select(SQL.selectCustomers);
    return rows.map((r) => ({ ...r, pending_sync: fromFlag(r.pending_sync) }) as Customer);
  },

  upsertCustomer(customer: Customer): Promise<void> {
    return execute(SQL.upsertCustomer, bind(customer, CUSTOMERS));
  },

  deleteCustomer(id: string): Promise<void> {
    return execute(SQL.deleteCustomer, [id]);
  },

  async getOrders(): Promise<Order[]> {
    const rows = await select(SQL.selectOrders);
    return rows.map((r) => ({ ...r, pending_sync: fromFlag(r.pending_sync) }) as Order);
  },

  /** The cached order with its cached items, read as stored. */
  async getOrderWithItems(id: string): Promise<Order & { items: OrderItem[] }> {
    const orders = await select<Order>(SQL.selectOrder, [id]);
    if (orders.length === 0) throw new Error('订单不存在');
    const items = await select<OrderItem>(SQL.selectOrderItems, [id]);
    return { ...orders[0], items };
  },

  upsertOrder(order: Order): Promise<void> {
    return execute(SQL.upsertOrder, bind(order, ORDERS));
  },

  /** Replaces the order's items; every row is filed under orderId, whatever the item says. */
  async upsertOrderItems(orderId: string, items: OrderItem[]): Promise<void> {
    await execute(SQL.deleteOrderItems, [orderId]);
    for (const item of items) {
      await execute(SQL.insertOrderItem, bind({ ...item, order_id: orderId }, ORDER_ITEMS));
    }
  },

  async getSyncMeta(key: string): Promise<string | null> {
    const rows = await select<{ value: string | null }>(SQL.selectSyncMeta, [key]);
    return rows.length > 0 ? rows[0].value : null;
  },

  setSyncMeta(key: string, value: string): Promise<void> {
    return execute(SQL.upsertSyncMeta, [key, value]);
  },

  /**
   * Writes a pull whole, in one transaction: removes the cached rows the lists
   * no longer hold (except rows with local changes still pending), writes
   * every row and notes `syncedAt` as "last_synced_at". Gives the number of
   * records left out per table: those the table cannot hold (a product or
   * customer without a name).
   */
  async writePull(lists: PulledLists, syncedAt: string): Promise<Record<string, number>> {
    const { query, values, skipped } = pullWrite(lists, syncedAt);
    await execute(query, values);
    return skipped;
  },
};

export type LocalDbApi = typeof LocalDb;
export { SQL as CACHE_SQL };
