// Cache files as other versions of the client leave them, for the migration
// tests. The unversioned tables are those the client created before the file
// carried a version (user_version 0), statement for statement.

export const CACHED_ROWS = {
  productId: 'cached-p1',
  product: '旧缓存商品',
  customerId: 'cached-c1',
  customer: '旧缓存客户',
};

export const UNVERSIONED_TABLES = [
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

const ROWS = [
  `INSERT INTO products (id,shop_id,name,spec,unit,sell_price,stock,stock_alert,is_active,created_at,updated_at,pending_sync)
    VALUES ('cached-p1','old-shop','旧缓存商品','1kg','袋',10,3,5,1,'2024-01-01T00:00:00.000Z','2024-01-01T00:00:00.000Z',0)`,
  `INSERT INTO customers (id,shop_id,name,phone,created_at,updated_at,pending_sync)
    VALUES ('cached-c1','old-shop','旧缓存客户','13700000000','2024-01-01T00:00:00.000Z','2024-01-01T00:00:00.000Z',0)`,
  `INSERT INTO orders (id,shop_id,customer_id,customer_name,total_amount,created_at,updated_at,pending_sync)
    VALUES ('cached-o1','old-shop','cached-c1','旧缓存客户',30,'2024-01-02T00:00:00.000Z','2024-01-02T00:00:00.000Z',0)`,
  `INSERT INTO order_items (id,order_id,product_id,product_name,quantity,unit_price,subtotal)
    VALUES ('cached-i1','cached-o1','cached-p1','旧缓存商品',3,10,30)`,
  "INSERT INTO sync_meta (key,value) VALUES ('last_synced_at','2024-01-02T00:00:00.000Z')",
];

/** The file the unversioned client left: its five tables with a few rows. */
export const CACHE_V0 = [...UNVERSIONED_TABLES, ...ROWS];

/** An even older products table, made before brand, barcode and pending_sync existed. */
export const OLDER_PRODUCTS = [
  `CREATE TABLE products (id TEXT PRIMARY KEY, shop_id TEXT, name TEXT NOT NULL, spec TEXT, unit TEXT,
    cost_price REAL, sell_price REAL, stock REAL DEFAULT 0, stock_alert REAL DEFAULT 0, category TEXT,
    image_url TEXT, description TEXT, is_active INTEGER DEFAULT 1, created_at TEXT, updated_at TEXT)`,
  ...UNVERSIONED_TABLES.slice(1),
  ROWS[0].replace(',pending_sync)', ')').replace(",0)", ')'),
  ...ROWS.slice(1),
];

/**
 * An unversioned file whose products table has no key (an early client's):
 * the upserts need one, so the table is made anew. Without a key every upsert
 * added a row, so a product can be there twice, the later row the newer; one
 * product was deleted here and not yet sent.
 */
export const UNKEYED_PRODUCTS = [
  UNVERSIONED_TABLES[0].replace('id TEXT PRIMARY KEY', 'id TEXT'),
  ...UNVERSIONED_TABLES.slice(1),
  ROWS[0].replace("'旧缓存商品'", "'旧缓存商品（旧名）'"),
  ROWS[0],
  `INSERT INTO products (id,shop_id,name,is_active,pending_sync) VALUES ('${'pending-p1'}','old-shop','本地删除未上传',0,1)`,
  ...ROWS.slice(1),
];
export const PENDING_PRODUCT = 'pending-p1';

/** A file of a later version whose tables mean other things: a required column the upserts never fill. */
export const NEWER_FILE = [
  `CREATE TABLE products (id TEXT PRIMARY KEY, name TEXT NOT NULL, origin TEXT NOT NULL, sku TEXT UNIQUE)`,
  `CREATE TABLE customers (id TEXT PRIMARY KEY, name TEXT NOT NULL, phone TEXT, shop_id TEXT, created_at TEXT,
    updated_at TEXT, pending_sync INTEGER)`,
  'CREATE TABLE price_history (product_id TEXT, price REAL, at TEXT)',
  "INSERT INTO products (id,name,origin) VALUES ('cached-p1','旧缓存商品','山东')",
  ROWS[1],
  'PRAGMA user_version = 7',
];
