// The cache's tables, described once: the CREATE statements, the upserts and
// the migration of an older file all come from this description. The file's
// `user_version` names the description it was made by; raise SCHEMA_VERSION
// with every change here.

export const DB_NAME = 'sqlite:sorv.db';

/** Version 0 is every file made before the cache was versioned. */
export const SCHEMA_VERSION = 1;

export interface ColumnDef {
  name: string;
  /** The column's declaration after its name, as in a CREATE TABLE statement. */
  decl: string;
}

export interface TableDef {
  name: string;
  columns: readonly ColumnDef[];
  /** Boolean fields of the record, stored as 1 or 0. */
  flags: readonly string[];
}

const table = (name: string, flags: readonly string[], columns: Record<string, string>): TableDef => ({
  name,
  flags,
  columns: Object.entries(columns).map(([column, decl]) => ({ name: column, decl })),
});

export const PRODUCTS = table('products', ['is_active', 'pending_sync'], {
  id: 'TEXT PRIMARY KEY',
  shop_id: 'TEXT',
  name: 'TEXT NOT NULL',
  spec: 'TEXT',
  unit: 'TEXT',
  cost_price: 'REAL',
  sell_price: 'REAL',
  stock: 'REAL DEFAULT 0',
  stock_alert: 'REAL DEFAULT 0',
  category: 'TEXT',
  brand: 'TEXT',
  barcode: 'TEXT',
  image_url: 'TEXT',
  description: 'TEXT',
  is_active: 'INTEGER DEFAULT 1',
  created_at: 'TEXT',
  updated_at: 'TEXT',
  pending_sync: 'INTEGER DEFAULT 0',
});

export const CUSTOMERS = table('customers', ['pending_sync'], {
  id: 'TEXT PRIMARY KEY',
  shop_id: 'TEXT',
  name: 'TEXT NOT NULL',
  phone: 'TEXT',
  address: 'TEXT',
  region: 'TEXT',
  avatar_url: 'TEXT',
  notes: 'TEXT',
  balance: 'REAL DEFAULT 0',
  total_orders: 'INTEGER DEFAULT 0',
  total_amount: 'REAL DEFAULT 0',
  created_at: 'TEXT',
  updated_at: 'TEXT',
  pending_sync: 'INTEGER DEFAULT 0',
});

export const ORDERS = table('orders', ['pending_sync'], {
  id: 'TEXT PRIMARY KEY',
  shop_id: 'TEXT',
  customer_id: 'TEXT',
  customer_name: 'TEXT',
  status: "TEXT DEFAULT 'pending'",
  payment_status: "TEXT DEFAULT 'unpaid'",
  total_amount: 'REAL DEFAULT 0',
  paid_amount: 'REAL DEFAULT 0',
  discount: 'REAL DEFAULT 0',
  notes: 'TEXT',
  delivery_address: 'TEXT',
  delivery_date: 'TEXT',
  created_at: 'TEXT',
  updated_at: 'TEXT',
  pending_sync: 'INTEGER DEFAULT 0',
});

export const ORDER_ITEMS = table('order_items', [], {
  id: 'TEXT PRIMARY KEY',
  order_id: 'TEXT NOT NULL',
  product_id: 'TEXT',
  product_name: 'TEXT',
  spec: 'TEXT',
  unit: 'TEXT',
  quantity: 'REAL DEFAULT 0',
  unit_price: 'REAL DEFAULT 0',
  cost_price: 'REAL DEFAULT 0',
  subtotal: 'REAL DEFAULT 0',
});

export const SYNC_META = table('sync_meta', [], {
  key: 'TEXT PRIMARY KEY',
  value: 'TEXT',
});

/** In the order in which they are created. */
export const TABLES: readonly TableDef[] = [PRODUCTS, CUSTOMERS, ORDERS, ORDER_ITEMS, SYNC_META];

export const columnList = (def: TableDef) => def.columns.map((c) => c.name).join(',');

const placeholders = (def: TableDef) => `(${def.columns.map(() => '?').join(',')})`;

export const createStatement = (def: TableDef) =>
  `CREATE TABLE IF NOT EXISTS ${def.name} (\n  ${def.columns.map((c) => `${c.name} ${c.decl}`).join(',\n  ')}\n)`;

export const insertStatement = (def: TableDef, verb = 'INSERT OR REPLACE INTO') =>
  `${verb} ${def.name} (${columnList(def)}) VALUES ${placeholders(def)}`;

export const CREATE_STATEMENTS: readonly string[] = TABLES.map(createStatement);
