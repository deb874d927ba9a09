// The only code that runs SQL on the cache. Each operation opens the database
// through getDb and runs its statements through the shell's SQL service; errors
// of the service pass to the caller unchanged.
import type { Customer, Order, OrderItem, Product } from '../api/types';
import type { BindValue } from '../bridge/sql';
import { getDb } from './connection';
import { bindFields, fromFlag } from './values';

// Column lists exactly as the statements name them; values are bound in this order.
const PRODUCT_COLUMNS =
  'id,shop_id,name,spec,unit,cost_price,sell_price,stock,stock_alert,category,brand,barcode,image_url,' +
  'description,is_active,created_at,updated_at,pending_sync';
const CUSTOMER_COLUMNS =
  'id,shop_id,name,phone,address,region,avatar_url,notes,balance,total_orders,total_amount,created_at,' +
  'updated_at,pending_sync';
const ORDER_COLUMNS =
  'id,shop_id,customer_id,customer_name,status,payment_status,total_amount,paid_amount,discount,notes,' +
  'delivery_address,delivery_date,created_at,updated_at,pending_sync';
const ITEM_COLUMNS = 'id,order_id,product_id,product_name,spec,unit,quantity,unit_price,cost_price,subtotal';

const columnsOf = (list: string) => list.split(',');
const placeholders = (n: number) => `(${Array(n).fill('?').join(',')})`;
const upsertSql = (table: string, columns: string) =>
  `INSERT OR REPLACE INTO ${table} (${columns}) VALUES ${placeholders(columnsOf(columns).length)}`;

const SQL = {
  selectProducts: 'SELECT * FROM products WHERE is_active=1 ORDER BY updated_at DESC',
  upsertProduct: upsertSql('products', PRODUCT_COLUMNS),
  deleteProduct: 'UPDATE products SET is_active=0, pending_sync=1 WHERE id=?',
  selectCustomers: 'SELECT * FROM customers ORDER BY updated_at DESC',
  upsertCustomer: upsertSql('customers', CUSTOMER_COLUMNS),
  deleteCustomer: 'DELETE FROM customers WHERE id=?',
  selectOrders: 'SELECT * FROM orders ORDER BY created_at DESC',
  selectOrder: 'SELECT * FROM orders WHERE id=?',
  selectOrderItems: 'SELECT * FROM order_items WHERE order_id=?',
  upsertOrder: upsertSql('orders', ORDER_COLUMNS),
  deleteOrderItems: 'DELETE FROM order_items WHERE order_id=?',
  insertOrderItem: `INSERT INTO order_items (${ITEM_COLUMNS}) VALUES ${placeholders(columnsOf(ITEM_COLUMNS).length)}`,
  selectSyncMeta: 'SELECT value FROM sync_meta WHERE key=?',
  upsertSyncMeta: 'INSERT OR REPLACE INTO sync_meta (key,value) VALUES (?,?)',
} as const;

type Row = Record<string, unknown>;

async function select<T = Row>(query: string, values: unknown[] = []): Promise<T[]> {
  const db = await getDb();
  return db.select<T[]>(query, values as BindValue[]);
}

async function execute(query: string, values: unknown[]): Promise<void> {
  const db = await getDb();
  await db.execute(query, values as BindValue[]);
}

const bind = (record: object, columns: string, flags: readonly string[]) =>
  bindFields(record as Row, columnsOf(columns), flags);

export const LocalDb = {
  async getProducts(): Promise<Product[]> {
    const rows = await select(SQL.selectProducts);
    return rows.map(
      (r) => ({ ...r, is_active: fromFlag(r.is_active), pending_sync: fromFlag(r.pending_sync) }) as Product,
    );
  },

  upsertProduct(product: Product): Promise<void> {
    return execute(SQL.upsertProduct, bind(product, PRODUCT_COLUMNS, ['is_active', 'pending_sync']));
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
    return execute(SQL.upsertCustomer, bind(customer, CUSTOMER_COLUMNS, ['pending_sync']));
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
    return execute(SQL.upsertOrder, bind(order, ORDER_COLUMNS, ['pending_sync']));
  },

  /** Replaces the order's items; every row is filed under orderId, whatever the item says. */
  async upsertOrderItems(orderId: string, items: OrderItem[]): Promise<void> {
    await execute(SQL.deleteOrderItems, [orderId]);
    for (const item of items) {
      await execute(SQL.insertOrderItem, bind({ ...item, order_id: orderId }, ITEM_COLUMNS, []));
    }
  },

  async getSyncMeta(key: string): Promise<string | null> {
    const rows = await select<{ value: string | null }>(SQL.selectSyncMeta, [key]);
    return rows.length > 0 ? rows[0].value : null;
  },

  setSyncMeta(key: string, value: string): Promise<void> {
    return execute(SQL.upsertSyncMeta, [key, value]);
  },
};

export type LocalDbApi = typeof LocalDb;
export { SQL as CACHE_SQL };
