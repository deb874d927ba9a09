// The cache's five tables. An existing table is left as it is: the cache holds
// nothing that the next pull cannot bring back.

export const DB_NAME = 'sqlite:sorv.db';

export const CREATE_STATEMENTS: readonly string[] = [
  `CREATE TABLE IF NOT EXISTS products (
    id TEXT PRIMARY KEY,
    shop_id TEXT,
    name TEXT NOT NULL,
    spec TEXT,
    unit TEXT,
    cost_price REAL,
    sell_price REAL,
    stock REAL DEFAULT 0,
    stock_alert REAL DEFAULT 0,
    category TEXT,
    brand TEXT,
    barcode TEXT,
    image_url TEXT,
    description TEXT,
    is_active INTEGER DEFAULT 1,
    created_at TEXT,
    updated_at TEXT,
    pending_sync INTEGER DEFAULT 0
  )`,
  `CREATE TABLE IF NOT EXISTS customers (
    id TEXT PRIMARY KEY,
    shop_id TEXT,
    name TEXT NOT NULL,
    phone TEXT,
    address TEXT,
    region TEXT,
    avatar_url TEXT,
    notes TEXT,
    balance REAL DEFAULT 0,
    total_orders INTEGER DEFAULT 0,
    total_amount REAL DEFAULT 0,
    created_at TEXT,
    updated_at TEXT,
    pending_sync INTEGER DEFAULT 0
  )`,
  `CREATE TABLE IF NOT EXISTS orders (
    id TEXT PRIMARY KEY,
    shop_id TEXT,
    customer_id TEXT,
    customer_name TEXT,
    status TEXT DEFAULT 'pending',
    payment_status TEXT DEFAULT 'unpaid',
    total_amount REAL DEFAULT 0,
    paid_amount REAL DEFAULT 0,
    discount REAL DEFAULT 0,
    notes TEXT,
    delivery_address TEXT,
    delivery_date TEXT,
    created_at TEXT,
    updated_at TEXT,
    pending_sync INTEGER DEFAULT 0
  )`,
  `CREATE TABLE IF NOT EXISTS order_items (
    id TEXT PRIMARY KEY,
    order_id TEXT NOT NULL,
    product_id TEXT,
    product_name TEXT,
    spec TEXT,
    unit TEXT,
    quantity REAL DEFAULT 0,
    unit_price REAL DEFAULT 0,
    cost_price REAL DEFAULT 0,
    subtotal REAL DEFAULT 0
  )`,
  `CREATE TABLE IF NOT EXISTS sync_meta (
    key TEXT PRIMARY KEY,
    value TEXT
  )`,
];
