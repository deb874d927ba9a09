// The cache file over time: made by an earlier version of the client, by a
// newer one, shared by two accounts, and outgrown by the service's lists.
// Every file here is real, written through the shell's SQL service.

import assert from 'node:assert/strict';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';

import { OWNER, navColumn, openClient, signIn, waitForPull } from '../lib/session.mjs';
import { makeHome, startShell } from '../lib/shell.mjs';
import { startStandin } from '../lib/standin.mjs';
import { eventually } from '../lib/wait.mjs';
import { CACHE_V0, OLDER_PRODUCTS, NEWER_FILE, CACHED_ROWS, PENDING_PRODUCT, UNKEYED_PRODUCTS } from './cache-files.mjs';

const DB = 'sqlite:sorv.db';
const LISTS = ['/products', '/customers', '/orders'];
const OTHER = { email: 'other@sorv.test', password: 'sorv1234' };
const PRODUCT_COLUMNS = ['id', 'shop_id', 'name', 'spec', 'unit', 'cost_price', 'sell_price', 'stock', 'stock_alert',
  'category', 'brand', 'barcode', 'image_url', 'description', 'is_active', 'created_at', 'updated_at', 'pending_sync'];

let standin;
before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(() => standin.control.reset());

const sql = (shell, query, values = []) => shell.invoke('plugin:sql|select', { db: DB, query, values });
const scalar = async (shell, query, values) => Object.values((await sql(shell, query, values))[0] ?? {})[0];

const serviceCall = (...args) => standin.call(...args);
const tokenOf = async (account) => (await serviceCall('POST', '/auth/login', { body: { email: account.email, password: account.password } })).accessToken;

// A cache file as a client of that time left it, in a home of its own.
async function homeWithCache(statements) {
  const home = await makeHome();
  const shell = await startShell({ home });
  try {
    await shell.invoke('plugin:sql|load', { db: DB });
    for (const query of statements) await shell.invoke('plugin:sql|execute', { db: DB, query, values: [] });
  } finally {
    await shell.stop();
  }
  return home;
}

async function open(t, options) {
  const client = await openClient(options);
  t.after(() => client.close());
  return client;
}

// The pull's write-back has finished when the time of the pull is noted.
async function writtenBack(shell, productCount) {
  await eventually(async () => {
    const meta = await sql(shell, 'SELECT value FROM sync_meta WHERE key=?', ['last_synced_at']);
    return meta.length === 1 && (await scalar(shell, 'SELECT count(*) FROM products')) === productCount;
  }, { timeoutMs: 20000, what: 'the write-back of the pull' });
}

describe('a cache file of another version', () => {
  const CASES = [
    ['made by the unversioned client', CACHE_V0, true],
    ['whose products table predates some of its columns', OLDER_PRODUCTS, true],
    ['made by a newer client', NEWER_FILE, false],
  ];
  for (const [name, statements, rowsKept] of CASES) {
    test(`a file ${name} is brought to the current tables in place`, async (t) => {
      const home = await homeWithCache(statements);
      t.after(() => home.remove());
      const { products } = await serviceCall('GET', '/products', { token: await tokenOf(OWNER) });
      const { page, shell } = await open(t, { home });
      await standin.control.hold(LISTS);
      await signIn(page);
      await standin.control.waitHeld(LISTS);
      await eventually(async () => (await scalar(shell, 'PRAGMA user_version')) === 1, { what: 'user_version 1' });
      const columns = (await sql(shell, 'PRAGMA table_info(products)')).map((c) => c.name);
      assert.deepEqual(columns.toSorted(), PRODUCT_COLUMNS.toSorted());

      await navColumn(page).entry('customers').click();
      if (rowsKept) {
        await page.getByText(CACHED_ROWS.customer).first().waitFor();
        assert.equal(await scalar(shell, 'SELECT name FROM products WHERE id=?', [CACHED_ROWS.productId]),
          CACHED_ROWS.product, 'the cached product row is kept');
        assert.equal(await scalar(shell, 'SELECT count(*) FROM order_items'), 1);
      } else {
        // The held pull began only after the lists were read from the cache,
        // so whatever the cache could show is on screen by now: nothing, and
        // the list waits for the pull.
        await page.getByText('加载数据中...').waitFor();
        assert.equal(await page.getByText(CACHED_ROWS.customer).count(), 0, 'nothing of the newer file is shown');
        assert.equal(await scalar(shell, 'SELECT count(*) FROM customers'), 0);
        const tables = (await sql(shell, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
          .map((r) => r.name);
        assert.deepEqual(tables, ['customers', 'order_items', 'orders', 'products', 'sync_meta']);
      }

      // The write-back works on the migrated file.
      await standin.control.release();
      await waitForPull(page);
      await writtenBack(shell, products.length);
      await page.getByText('王建国').first().waitFor();
      assert.equal(await scalar(shell, 'SELECT count(*) FROM customers WHERE id=?', [CACHED_ROWS.customerId]), 0,
        'a row the service does not hold is gone after the pull');
    });
  }
});

describe('a cache file whose table must be made anew', () => {
  test('keeps its rows, the newest of an id and the change not yet sent among them', async (t) => {
    const home = await homeWithCache(UNKEYED_PRODUCTS);
    t.after(() => home.remove());
    const { products } = await serviceCall('GET', '/products', { token: await tokenOf(OWNER) });
    const { page, shell } = await open(t, { home });
    await standin.control.hold(LISTS);
    await signIn(page);
    await standin.control.waitHeld(LISTS);
    await eventually(async () => (await scalar(shell, 'PRAGMA user_version')) === 1, { what: 'user_version 1' });
    const key = (await sql(shell, 'PRAGMA table_info(products)')).find((c) => c.name === 'id');
    assert.equal(key.pk, 1, 'the rebuilt table is keyed by id');
    assert.deepEqual(await sql(shell, 'SELECT id, name, is_active, pending_sync FROM products ORDER BY id'), [
      { id: CACHED_ROWS.productId, name: CACHED_ROWS.product, is_active: 1, pending_sync: 0 },
      { id: PENDING_PRODUCT, name: '本地删除未上传', is_active: 0, pending_sync: 1 },
    ]);
    assert.equal(await scalar(shell, 'SELECT count(*) FROM customers'), 1, 'the other tables keep their rows');

    // The pull drops the cached product the service does not hold, not the unsent change.
    await standin.control.release();
    await waitForPull(page);
    await writtenBack(shell, products.length + 1);
    assert.equal(await scalar(shell, 'SELECT pending_sync FROM products WHERE id=?', [PENDING_PRODUCT]), 1);
    assert.equal(await scalar(shell, 'SELECT count(*) FROM products WHERE id=?', [CACHED_ROWS.productId]), 0);
  });
});

describe('a cache file that is no database', () => {
  test('is kept beside the new cache, which takes the rows of the next pull', async (t) => {
    const home = await makeHome();
    t.after(() => home.remove());
    const bytes = Buffer.from('这不是数据库 '.repeat(2000));
    await mkdir(home.appConfig, { recursive: true, mode: 0o700 });
    await writeFile(path.join(home.appConfig, 'sorv.db'), bytes);
    const { products } = await serviceCall('GET', '/products', { token: await tokenOf(OWNER) });
    const { page, shell, browser } = await open(t, { home });
    await signIn(page);
    await waitForPull(page);
    await writtenBack(shell, products.length);
    await navColumn(page).entry('customers').click();
    await page.getByText('王建国').first().waitFor();

    const kept = (await readdir(home.appConfig)).filter((name) => name.startsWith('sorv.db.broken-'));
    assert.equal(kept.length, 1, `one file set aside: ${kept.join(', ')}`);
    assert.match(kept[0], /^sorv\.db\.broken-\d{8}T\d{6}Z$/);
    assert.deepEqual(await readFile(path.join(home.appConfig, kept[0])), bytes, 'kept as it was');
    const told = shell.output().split('\n').filter((line) => line.includes(kept[0]));
    assert.equal(told.length, 1, `said once: ${shell.output()}`);
    assert.deepEqual(browser.consoleErrors.filter((e) => /从本地加载失败|写入本地缓存失败/.test(e)), []);
  });
});

describe('a cache shared by two accounts', () => {
  test('another user signing in finds the cache emptied before anything is shown', async (t) => {
    const client = await open(t);
    const { page, shell } = client;
    const ownerToken = await tokenOf(OWNER);
    const { products } = await serviceCall('GET', '/products', { token: ownerToken });
    const owner = await serviceCall('GET', '/auth/me', { token: ownerToken });
    const other = await serviceCall('GET', '/auth/me', { token: await tokenOf(OTHER) });
    await signIn(page);
    await waitForPull(page);
    await writtenBack(shell, products.length);
    assert.equal(await scalar(shell, 'SELECT value FROM sync_meta WHERE key=?', ['user_id']), owner.id);
    await navColumn(page).entry('customers').click();
    await page.getByText('王建国').first().waitFor();

    await navColumn(page).signOut.click();
    assert.ok((await scalar(shell, 'SELECT count(*) FROM customers')) > 0, 'signing out keeps the cache');
    await standin.control.hold(LISTS);
    await signIn(page, OTHER);
    await standin.control.waitHeld(LISTS);
    await eventually(async () => (await scalar(shell, 'SELECT value FROM sync_meta WHERE key=?', ['user_id'])) === other.id,
      { what: 'the cache claimed for the other user' });
    for (const table of ['products', 'customers', 'orders', 'order_items']) {
      assert.equal(await scalar(shell, `SELECT count(*) FROM ${table}`), 0, `${table} emptied`);
    }
    // The held pull began only after the lists were read from the cache: the
    // list is empty and waits for the pull.
    await page.getByText('加载数据中...').waitFor();
    assert.equal(await page.getByText('王建国').count(), 0, 'the first shop\'s customers are not shown');
    assert.equal(await navColumn(page).badge.count(), 0, 'nor its low stock');

    await standin.control.release();
    await waitForPull(page);
    await eventually(async () => (await scalar(shell, 'SELECT count(*) FROM products')) === 2, { what: 'the other shop' });
    const shops = await sql(shell, 'SELECT DISTINCT shop_id FROM products');
    assert.deepEqual(shops.map((r) => r.shop_id), [other.shopId]);
  });
});

describe('records gone from the service', () => {
  test('a pull removes cached rows the lists no longer hold, except those changed here', async (t) => {
    const client = await open(t);
    const { page, shell } = client;
    const token = await tokenOf(OWNER);
    const { products } = await serviceCall('GET', '/products', { token });
    const { customers } = await serviceCall('GET', '/customers', { token });
    await signIn(page);
    await waitForPull(page);
    await writtenBack(shell, products.length);

    const gone = customers.find((c) => c.name === '赵大勇');
    await serviceCall('DELETE', `/customers/${gone.id}`, { token });
    const pending = 'INSERT INTO products (id,name,is_active,pending_sync) VALUES (?,?,1,1)';
    await shell.invoke('plugin:sql|execute', { db: DB, query: pending, values: ['changed-here', '本地改动的商品'] });
    await shell.invoke('plugin:sql|execute', {
      db: DB, query: 'INSERT INTO order_items (id,order_id,product_name) VALUES (?,?,?)',
      values: ['orphan-item', 'order-gone', '已删订单的商品'],
    });
    const syncedBefore = await scalar(shell, 'SELECT value FROM sync_meta WHERE key=?', ['last_synced_at']);
    await page.getByText(/^上次同步 /).click();
    // The write-back notes the time of its pull last: once it has, every prune is done.
    await eventually(async () =>
      (await scalar(shell, 'SELECT value FROM sync_meta WHERE key=?', ['last_synced_at'])) !== syncedBefore,
    { what: 'the write-back of the second pull' });
    assert.equal(await scalar(shell, 'SELECT count(*) FROM customers WHERE id=?', [gone.id]), 0,
      'the deleted customer has left the cache');
    assert.equal(await scalar(shell, 'SELECT count(*) FROM customers'), customers.length - 1);
    assert.equal(await scalar(shell, 'SELECT name FROM products WHERE id=?', ['changed-here']), '本地改动的商品');
    assert.equal(await scalar(shell, 'SELECT count(*) FROM order_items WHERE id=?', ['orphan-item']), 0);

    await standin.control.hold(LISTS);
    await page.reload();
    await standin.control.waitHeld(LISTS);
    await navColumn(page).entry('customers').click();
    await page.getByText('李秀英').first().waitFor();
    assert.equal(await page.getByText('赵大勇').count(), 0, 'the deleted customer is not shown from the cache');
  });

  test('a write-back that fails is undone whole and logged once per pull', async (t) => {
    const refuse = "CREATE TRIGGER refuse_customers BEFORE INSERT ON customers BEGIN SELECT RAISE(ABORT, 'customers refused'); END";
    const home = await homeWithCache([...CACHE_V0, refuse]);
    t.after(() => home.remove());
    const { page, shell, browser } = await open(t, { home });
    await signIn(page);
    await waitForPull(page);
    await eventually(() => browser.consoleErrors.filter((e) => e.includes('customers refused')).length >= 2,
      { what: 'both pulls of the sign-in to report' });
    const lines = browser.consoleErrors.filter((e) => e.includes('customers refused'));
    assert.equal(lines.length, 2, `one line per pull: ${lines.join(' | ')}`);
    for (const line of lines) assert.match(line, /^写入本地缓存失败:/);
    // Nothing of either pull stayed: not its products, nor its time.
    assert.deepEqual((await sql(shell, 'SELECT id FROM products')).map((r) => r.id), [CACHED_ROWS.productId]);
    assert.equal(await scalar(shell, 'SELECT value FROM sync_meta WHERE key=?', ['last_synced_at']),
      '2024-01-02T00:00:00.000Z');
  });
});
