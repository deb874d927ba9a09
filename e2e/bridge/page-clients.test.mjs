// The front end's bridge clients and cache access, running in Chromium inside
// the page that the real shell serves, against the shell's real services.

import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser } from '../lib/browser.mjs';
import { startShell } from '../lib/shell.mjs';
import { bundleClients } from './bundle.mjs';
import { startOrigin } from './wire.mjs';

let shell;
let browser;
let page;
let origin;

before(async () => {
  const script = await bundleClients();
  shell = await startShell();
  origin = await startOrigin();
  browser = await launchBrowser();
  page = await browser.page();
  await page.goto(shell.url);
  await page.evaluate(script);
});
after(async () => {
  await browser?.close();
  await origin?.stop();
  await shell?.stop();
});

/** Runs `fn(SorvClients, arg)` in the page; a rejection comes back as { rejected }. */
function inPage(fn, arg) {
  return page.evaluate(
    async ([source, value]) => {
      // eslint-disable-next-line no-new-func
      const run = new Function('clients', 'arg', `return (${source})(clients, arg);`);
      try {
        return { value: await run(window.SorvClients, value) };
      } catch (error) {
        return {
          rejected: typeof error === 'string' ? error : `${error?.constructor?.name}: ${error?.message}`,
        };
      }
    },
    [fn.toString(), arg],
  );
}

describe('invoke in the page', () => {
  test('rejects with the refusal texts themselves', async () => {
    for (const [command, text] of [
      ['foo', 'Command foo not found'],
      ['plugin:opener|open_path', 'Command plugin:opener|open_path not allowed by ACL'],
    ]) {
      const result = await inPage(
        (c, cmd) => c.invoke(cmd, { path: '/tmp' }).catch((e) => ({ kind: typeof e, text: e })),
        command,
      );
      assert.deepEqual(result.value, { kind: 'string', text });
    }
  });
});

describe('raw bytes through invoke', () => {
  test('write_file sends the bytes raw with path and options as headers, replacing the file', async () => {
    const folder = await inPage((c) => c.invoke('plugin:path|resolve_directory', { directory: 7 }));
    // A real home has its Download folder; the fresh test home gets one here.
    await mkdir(folder.value, { recursive: true });
    const result = await inPage(async (c) => {
      const write = (text) =>
        c.invoke('plugin:fs|write_file', new TextEncoder().encode(text), {
          headers: { path: encodeURIComponent('sorv-update.exe'), options: JSON.stringify({ baseDir: 7 }) },
        });
      return [await write('first, longer content'), await write('second')];
    });
    assert.deepEqual(result, { value: [null, null] });
    const written = await readFile(path.join(folder.value, 'sorv-update.exe'), 'utf8');
    assert.equal(written, 'second');
  });

  test('a path outside the Download folder is refused with its text', async () => {
    const result = await inPage((c) =>
      c.invoke('plugin:fs|write_file', new Uint8Array([1]), {
        headers: { path: encodeURIComponent('/tmp/sorv-outside.bin'), options: '{}' },
      }),
    );
    assert.equal(result.rejected, 'forbidden path: /tmp/sorv-outside.bin');
  });
});

describe('key-value client', () => {
  test('gives undefined for a missing key and writes pretty JSON on save', async () => {
    const result = await inPage(async (c) => {
      // A file of its own: the app in the page keeps settings.json for itself.
      const store = await c.Store.load('probe.json');
      const missing = await store.get('brand_theme');
      await store.set('brand_theme', 'green');
      await store.save();
      const again = (await c.Store.load('probe.json')).rid;
      return { rid: store.rid, missing: missing === undefined, again, value: await store.get('brand_theme') };
    });
    assert.equal(result.value.missing, true);
    assert.equal(result.value.again, result.value.rid);
    assert.equal(result.value.value, 'green');
    const text = await readFile(path.join(shell.home.appConfig, 'probe.json'), 'utf8');
    assert.equal(text.trimEnd(), JSON.stringify({ brand_theme: 'green' }, null, 2));
  });
});

describe('the cache on the real SQL service', () => {
  test('a fresh computer: one opening creates the tables and the lists are empty', async () => {
    const result = await inPage(async (c) => {
      const [p, cu, o] = await Promise.all([
        c.LocalDb.getProducts(),
        c.LocalDb.getCustomers(),
        c.LocalDb.getOrders(),
      ]);
      const db = await c.getDb();
      const tables = await db.select("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
      return { counts: [p.length, cu.length, o.length], tables: tables.map((t) => t.name) };
    });
    assert.deepEqual(result.value, {
      counts: [0, 0, 0],
      tables: ['customers', 'order_items', 'orders', 'products', 'sync_meta'],
    });
  });

  test('missing values are NULL, inactive and deleted products leave the list but keep their rows', async () => {
    const result = await inPage(async (c) => {
      const db = c.LocalDb;
      await db.upsertProduct({ id: 'p-nostock', name: '尿素', is_active: true, updated_at: '2024-01-02' });
      await db.upsertProduct({ id: 'p-off', name: '停售', is_active: false });
      await db.upsertProduct({ id: 'p-del', name: '删除', is_active: true, updated_at: '2024-01-01' });
      await db.deleteProduct('p-del');
      await db.deleteProduct('never-cached');
      const listed = await db.getProducts();
      const raw = await (
        await c.getDb()
      ).select('SELECT id, stock, is_active, pending_sync FROM products ORDER BY id');
      return { listed, raw };
    });
    assert.deepEqual(
      result.value.listed.map((p) => [p.id, p.stock, p.is_active, p.pending_sync]),
      [['p-nostock', null, true, false]],
    );
    assert.deepEqual(result.value.raw, [
      { id: 'p-del', stock: null, is_active: 0, pending_sync: 1 },
      { id: 'p-nostock', stock: null, is_active: 1, pending_sync: 0 },
      { id: 'p-off', stock: null, is_active: 0, pending_sync: 0 },
    ]);
  });

  test('customers lose tags and type, a numeric time comes back as text, delete removes the row', async () => {
    const result = await inPage(async (c) => {
      const db = c.LocalDb;
      await db.upsertCustomer({
        id: 'c1',
        name: '王',
        tags: ['vip'],
        type: 'farm',
        created_at: 1714550400000,
      });
      await db.upsertCustomer({ id: 'c2', name: '李' });
      await db.deleteCustomer('c2');
      await db.deleteCustomer('nobody');
      return db.getCustomers();
    });
    const [customer, ...rest] = result.value;
    assert.equal(rest.length, 0);
    assert.equal('tags' in customer || 'type' in customer, false);
    assert.equal(typeof customer.created_at, 'string');
    assert.equal(customer.pending_sync, false);
  });

  test('orders and their items', async () => {
    const result = await inPage(async (c) => {
      const db = c.LocalDb;
      const missing = await db.getOrderWithItems('o-none').catch((e) => e.message);
      await db.upsertOrder({
        id: 'o1',
        status: 'pending',
        details: '{"deliveryBatches":[]}',
        total_amount: 30,
      });
      const empty = await db.getOrderWithItems('o1');
      await db.upsertOrderItems('o1', [
        {
          id: 'i1',
          order_id: 'x',
          product_id: 'p',
          product_name: '尿素',
          quantity: 2,
          unit_price: 15,
          subtotal: 30,
        },
      ]);
      const withItems = await db.getOrderWithItems('o1');
      await db.upsertOrderItems('o1', []);
      const cleared = await db.getOrderWithItems('o1');
      const dup = await db
        .upsertOrder({ id: 'o2' })
        .then(() => db.upsertOrderItems('o2', [{ id: 'i1' }]))
        .then(
          () => 'stored',
          (e) => e,
        );
      return { missing, empty, withItems, cleared: cleared.items.length, dup };
    });
    const { missing, empty, withItems, cleared, dup } = result.value;
    assert.equal(missing, '订单不存在');
    assert.deepEqual(empty.items, []);
    assert.equal('details' in empty, false);
    assert.equal(empty.total_amount, 30);
    assert.deepEqual(
      withItems.items.map((i) => [i.id, i.order_id, i.quantity, i.cost_price]),
      [['i1', 'o1', 2, null]],
    );
    assert.equal(cleared, 0);
    assert.equal(dup, 'stored', 'the first order no longer holds i1');
  });

  test('the sync time round-trips', async () => {
    const result = await inPage(async (c) => {
      const before = await c.LocalDb.getSyncMeta('last_synced_at');
      await c.LocalDb.setSyncMeta('last_synced_at', '2024-05-01T08:00:00.000Z');
      return [before, await c.LocalDb.getSyncMeta('last_synced_at')];
    });
    assert.deepEqual(result.value, [null, '2024-05-01T08:00:00.000Z']);
  });
});

describe("a pull's write-back on the real SQL service", () => {
  // Rows as a cache holds them before the pull: one the service dropped, one
  // deleted here and not yet sent, an order the service dropped with its line.
  async function cacheBefore(c) {
    const db = c.LocalDb;
    await db.upsertProduct({ id: 'wb-gone', name: '已下架', is_active: true });
    await db.upsertProduct({ id: 'wb-mine', name: '本地删除', is_active: true });
    await db.deleteProduct('wb-mine');
    await db.upsertProduct({ id: 'wb-p1', name: '旧名', is_active: true, stock: 1 });
    await db.upsertCustomer({ id: 'wb-c-gone', name: '旧客户' });
    await db.upsertOrder({ id: 'wb-o-gone' });
    await db.upsertOrderItems('wb-o-gone', [{ id: 'wb-i-gone', product_name: '旧行' }]);
    await db.upsertOrder({ id: 'wb-o1' });
    await db.upsertOrderItems('wb-o1', [{ id: 'wb-i1', product_name: '留下的行' }]);
    await db.setSyncMeta('last_synced_at', 'T0');
  }
  const LISTS = {
    products: [
      { id: 'wb-p1', name: '复合肥', is_active: true, stock: 12, sell_price: 99.5, spec: 50, brand: true,
        description: { a: 1 }, pending_sync: false },
      { id: 'wb-p2', name: '尿素', is_active: false },
      { id: 'wb-noname', is_active: true },
    ],
    customers: [{ id: 'wb-c1', name: '王建国', total_orders: 3 }, { id: 'wb-c-noname', phone: '139' }],
    orders: [{ id: 'wb-o1', status: 'pending', total_amount: 30, items: [{ id: 'x' }], details: '{}' }, { id: 'wb-o2' }],
  };
  const contents = async (c) => {
    const db = await c.getDb();
    // Rows of the tests above stay out of the picture.
    const ids = async (table) =>
      (await db.select(`SELECT id FROM ${table} WHERE id LIKE 'wb-%' ORDER BY id`)).map((r) => r.id);
    return {
      products: await ids('products'),
      customers: await ids('customers'),
      orders: await ids('orders'),
      items: await ids('order_items'),
      syncedAt: await c.LocalDb.getSyncMeta('last_synced_at'),
    };
  };

  test('writes the lists, drops the rows they no longer hold but those changed here, and notes the time', async () => {
    const result = await inPage(
      async (c, { lists, contentsSource }) => {
        const contents = new Function(`return (${contentsSource})`)();
        await (new Function(`return (${lists.before})`)())(c);
        const skipped = await c.LocalDb.writePull(lists.lists, '2024-05-01T08:00:00.000Z');
        const db = await c.getDb();
        const p1 = (await db.select("SELECT * FROM products WHERE id='wb-p1'"))[0];
        const o1 = (await db.select("SELECT * FROM orders WHERE id='wb-o1'"))[0];
        return { skipped, after: await contents(c), p1, o1 };
      },
      { lists: { before: cacheBefore.toString(), lists: LISTS }, contentsSource: contents.toString() },
    );
    assert.equal(result.rejected, undefined, result.rejected);
    const { skipped, after, p1, o1 } = result.value;
    assert.deepEqual(skipped, { products: 1, customers: 1 });
    assert.deepEqual(after, {
      products: ['wb-mine', 'wb-p1', 'wb-p2'],
      customers: ['wb-c1'],
      orders: ['wb-o1', 'wb-o2'],
      items: ['wb-i1'],
      syncedAt: '2024-05-01T08:00:00.000Z',
    });
    // Values land as a single bound value would land them.
    assert.deepEqual(
      [p1.name, p1.stock, p1.sell_price, p1.spec, p1.brand, p1.description, p1.is_active, p1.pending_sync, p1.unit],
      ['复合肥', 12, 99.5, '50', 'true', '{"a":1}', 1, 0, null],
    );
    assert.deepEqual([o1.status, o1.total_amount, o1.pending_sync], ['pending', 30, 0]);
  });

  test('a write-back that fails part way leaves the cache as it was, and the next write goes in', async () => {
    const result = await inPage(
      async (c, { lists, contentsSource }) => {
        const contents = new Function(`return (${contentsSource})`)();
        const db = await c.getDb();
        await (new Function(`return (${lists.before})`)())(c);
        await db.execute("CREATE TRIGGER wb_refuse BEFORE INSERT ON orders WHEN NEW.id = 'wb-o2' " +
          "BEGIN SELECT RAISE(ABORT, 'orders refused'); END");
        const before = await contents(c);
        const failure = await c.LocalDb.writePull(lists.lists, '2024-05-01T09:00:00.000Z').then(() => null, (e) => e);
        const after = await contents(c);
        await db.execute('DROP TRIGGER wb_refuse');
        await c.LocalDb.upsertCustomer({ id: 'wb-next', name: '下一位' });
        const next = (await c.LocalDb.getCustomers()).some((row) => row.id === 'wb-next');
        return { failure, before, after, next };
      },
      { lists: { before: cacheBefore.toString(), lists: LISTS }, contentsSource: contents.toString() },
    );
    assert.equal(result.rejected, undefined, result.rejected);
    const { failure, before, after, next } = result.value;
    assert.match(failure, /orders refused/);
    assert.equal(before.syncedAt, 'T0');
    assert.deepEqual(after, before);
    assert.equal(next, true);
  });
});

describe("fetch over the shell's HTTP", () => {
  test('streams a two-chunk body into a real Response', async () => {
    setTimeout(() => origin.releaseSecond(), 200);
    const result = await inPage(async (c, base) => {
      const response = await c.fetch(`${base}/stream`);
      return {
        real: response instanceof Response,
        status: response.status,
        url: response.url,
        header: response.headers.get('x-origin'),
        text: await response.text(),
      };
    }, origin.url);
    assert.deepEqual(result.value, {
      real: true,
      status: 200,
      url: `${origin.url}/stream`,
      header: 'yes',
      text: 'first-second',
    });
  });

  test('a 204 has no body stream', async () => {
    const result = await inPage(async (c, base) => {
      const response = await c.fetch(`${base}/empty`);
      return { status: response.status, body: response.body === null };
    }, origin.url);
    assert.deepEqual(result.value, { status: 204, body: true });
  });

  test('sends the request body and headers', async () => {
    const result = await inPage(async (c, base) => {
      const response = await c.fetch(`${base}/echo`, {
        method: 'PUT',
        headers: { 'X-Kind': 'probe' },
        body: 'payload',
      });
      return response.json();
    }, origin.url);
    assert.equal(result.value.method, 'PUT');
    assert.equal(result.value.body, 'payload');
    assert.equal(result.value.headers['x-kind'], 'probe');
  });

  test('an abort before sending rejects with Request cancelled', async () => {
    const result = await inPage(async (c, base) => {
      const controller = new AbortController();
      controller.abort();
      return c.fetch(`${base}/echo`, { signal: controller.signal });
    }, origin.url);
    assert.equal(result.rejected, 'Error: Request cancelled');
  });

  test('an address outside the scope rejects with the scope text', async () => {
    const result = await inPage((c, port) => c.fetch(`http://127.0.0.1:${port}/echo`), origin.port);
    assert.match(result.rejected, /^url not allowed on the configured scope: /);
  });
});
