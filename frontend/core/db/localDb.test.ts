import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../bridge/invoke', () => ({ invoke: vi.fn() }));

import { invoke } from '../bridge/invoke';
import type { Order, Product } from '../api/types';

type Handler = (cmd: string, args: { query?: string; values?: unknown[] }) => unknown;

/** Records every SQL call; `answer` decides what the shell says. */
function sqlService(answer: Handler = () => []) {
  const calls: { cmd: string; query?: string; values?: unknown[] }[] = [];
  vi.mocked(invoke).mockImplementation(async (cmd: string, args?: unknown) => {
    const a = (args ?? {}) as { query?: string; values?: unknown[] };
    calls.push({ cmd, query: a.query, values: a.values });
    if (cmd === 'plugin:sql|load') return answer(cmd, a) ?? 'sqlite:sorv.db';
    const result = answer(cmd, a);
    return result instanceof Error
      ? Promise.reject(result.message)
      : cmd === 'plugin:sql|execute'
        ? (result ?? [1, 0])
        : (result ?? []);
  });
  return calls;
}

// The connection is module state that lives for the page; each test gets a fresh page.
async function freshModules() {
  vi.resetModules();
  const { LocalDb } = await import('./localDb');
  const { getDb } = await import('./connection');
  return { LocalDb, getDb };
}

// Reads of the cache's rows, not the look at the file's version and tables on opening.
const isRowRead = (c: { cmd: string; query?: string }) =>
  c.cmd === 'plugin:sql|select' && !/^(PRAGMA|SELECT name, sql FROM sqlite_master)/.test(c.query ?? '');

// The tables that the calls create, in order; a new file's are made in one call.
const creates = (calls: { query?: string }[]) =>
  calls.flatMap((c) => [...(c.query ?? '').matchAll(/CREATE TABLE IF NOT EXISTS (\w+)/g)].map((m) => m[1]));

beforeEach(() => {
  vi.mocked(invoke).mockReset();
});

describe('getDb', () => {
  it('opens once for reads issued together and creates the five tables in order', async () => {
    const calls = sqlService();
    const { LocalDb } = await freshModules();
    await Promise.all([LocalDb.getProducts(), LocalDb.getCustomers(), LocalDb.getOrders()]);
    expect(calls.filter((c) => c.cmd === 'plugin:sql|load')).toHaveLength(1);
    expect(creates(calls)).toEqual(['products', 'customers', 'orders', 'order_items', 'sync_meta']);
    // The tables are made in one transaction, and no read runs before they exist.
    const making = calls.findIndex((c) => c.query?.includes('CREATE TABLE'));
    expect(calls[making].query).toMatch(/^BEGIN IMMEDIATE;[^]*;\nCOMMIT$/);
    expect(calls.findIndex(isRowRead)).toBeGreaterThan(making);
  });

  it('fails every waiting caller when loading fails and starts anew on the next call', async () => {
    let loads = 0;
    sqlService((cmd) => {
      if (cmd === 'plugin:sql|load' && ++loads === 1) throw 'unknown path';
      return [];
    });
    const { getDb } = await freshModules();
    const results = await Promise.allSettled([getDb(), getDb()]);
    expect(results.map((r) => r.status === 'rejected' && r.reason)).toEqual(['unknown path', 'unknown path']);
    await expect(getDb()).resolves.toBeDefined();
    expect(loads).toBe(2);
  });

  it('counts the database as open after a failed CREATE and does not create again', async () => {
    let failNext = true;
    const calls = sqlService((_cmd, a) => {
      if (a.query?.includes('EXISTS customers') && failNext) {
        failNext = false;
        return new Error('error returned from database: (code: 10) disk I/O error');
      }
      return [];
    });
    const { getDb } = await freshModules();
    await expect(getDb()).rejects.toBe('error returned from database: (code: 10) disk I/O error');
    await getDb();
    expect(calls.filter((c) => c.cmd === 'plugin:sql|load')).toHaveLength(1);
    expect(calls.filter((c) => c.query?.includes('CREATE TABLE'))).toHaveLength(1);
  });
  it('makes a caller that comes while the tables are being created wait for them', async () => {
    let releaseCreate!: () => void;
    const held = new Promise<void>((resolve) => (releaseCreate = resolve));
    const calls = sqlService((_cmd, a) =>
      a.query?.includes('EXISTS orders') ? held.then(() => [1, 0]) : [],
    );
    const { getDb, LocalDb } = await freshModules();
    const opening = getDb();
    await vi.waitFor(() => expect(creates(calls)).toContain('orders'));
    const late = LocalDb.getSyncMeta('last_synced_at');
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(calls.some(isRowRead)).toBe(false);
    releaseCreate();
    await Promise.all([opening, late]);
    const selectAt = calls.findIndex(isRowRead);
    expect(selectAt).toBeGreaterThan(calls.findIndex((c) => c.query?.includes('EXISTS sync_meta')));
  });
});

describe('LocalDb', () => {
  it('stores what a product lacks as NULL and its flags as 1 or 0', async () => {
    const calls = sqlService();
    const { LocalDb } = await freshModules();
    await LocalDb.upsertProduct({
      id: 'p',
      name: 'Urea',
      is_active: false,
      weight: 3,
      shopId: 's',
    } as unknown as Product);
    const insert = calls.at(-1)!;
    expect(insert.query).toBe(
      'INSERT OR REPLACE INTO products (id,shop_id,name,spec,unit,cost_price,sell_price,stock,stock_alert,category,' +
        'brand,barcode,image_url,description,is_active,created_at,updated_at,pending_sync) ' +
        'VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)',
    );
    expect(insert.values).toEqual([
      'p',
      null,
      'Urea',
      null,
      null,
      null,
      null,
      null,
      null,
      null,
      null,
      null,
      null,
      null,
      0,
      null,
      null,
      0,
    ]);
  });

  it.each([
    [true, 1],
    ['yes', 1],
    [undefined, 0],
    [0, 0],
  ])('writes is_active %j as %i', async (value, stored) => {
    const calls = sqlService();
    const { LocalDb } = await freshModules();
    await LocalDb.upsertProduct({ id: 'p', name: 'n', is_active: value } as unknown as Product);
    expect(calls.at(-1)!.values![14]).toBe(stored);
  });

  it('reads products with boolean flags', async () => {
    sqlService((cmd) =>
      cmd === 'plugin:sql|select' ? [{ id: 'p', is_active: 1, pending_sync: 0, stock: null }] : [],
    );
    const { LocalDb } = await freshModules();
    await expect(LocalDb.getProducts()).resolves.toEqual([
      { id: 'p', is_active: true, pending_sync: false, stock: null },
    ]);
  });

  it('writes an order without its details document or items', async () => {
    const calls = sqlService();
    const { LocalDb } = await freshModules();
    await LocalDb.upsertOrder({
      id: 'o',
      details: '{"a":1}',
      items: [],
      status: 'paid',
      pending_sync: true,
    } as unknown as Order);
    const insert = calls.at(-1)!;
    expect(insert.values).toHaveLength(15);
    expect(insert.values).not.toContain('{"a":1}');
    expect(insert.values!.at(-1)).toBe(1);
  });

  it('fails with 订单不存在 for an uncached order without reading items', async () => {
    const calls = sqlService(() => []);
    const { LocalDb } = await freshModules();
    await expect(LocalDb.getOrderWithItems('x')).rejects.toThrow('订单不存在');
    expect(calls.some((c) => c.query?.includes('order_items WHERE'))).toBe(false);
  });

  it('gives a cached order with its items as read', async () => {
    sqlService((_cmd, a) => {
      if (a.query === 'SELECT * FROM orders WHERE id=?') return [{ id: 'o', pending_sync: 0 }];
      if (a.query === 'SELECT * FROM order_items WHERE order_id=?') return [{ id: 'i', quantity: 2 }];
      return [];
    });
    const { LocalDb } = await freshModules();
    await expect(LocalDb.getOrderWithItems('o')).resolves.toEqual({
      id: 'o',
      pending_sync: 0,
      items: [{ id: 'i', quantity: 2 }],
    });
  });

  it('replaces an order items one insert at a time under the given order id', async () => {
    const calls = sqlService();
    const { LocalDb } = await freshModules();
    await LocalDb.getSyncMeta('warm-up');
    const from = calls.length;
    await LocalDb.upsertOrderItems('o1', [
      {
        id: 'a',
        order_id: 'other',
        product_id: 'p',
        product_name: 'n',
        quantity: 1,
        unit_price: 2,
        subtotal: 2,
      },
      {
        id: 'b',
        order_id: 'o1',
        product_id: 'q',
        product_name: 'm',
        quantity: 3,
        unit_price: 1,
        subtotal: 3,
      },
    ]);
    const sent = calls.slice(from);
    expect(sent.map((c) => c.query?.split(' (')[0])).toEqual([
      'DELETE FROM order_items WHERE order_id=?',
      'INSERT INTO order_items',
      'INSERT INTO order_items',
    ]);
    expect(sent[1].values).toEqual(['a', 'o1', 'p', 'n', null, null, 1, 2, null, 2]);
  });

  it('stops replacing items at the first failed insert', async () => {
    const calls = sqlService((_cmd, a) =>
      a.values?.[0] === 'dup'
        ? new Error('error returned from database: (code: 1555) UNIQUE constraint failed')
        : undefined,
    );
    const { LocalDb } = await freshModules();
    const items = ['ok', 'dup', 'never'].map((id) => ({ id }) as never);
    await expect(LocalDb.upsertOrderItems('o', items)).rejects.toMatch(/UNIQUE/);
    expect(calls.some((c) => c.values?.[0] === 'never')).toBe(false);
  });

  it('answers null for a missing sync key and the value otherwise', async () => {
    let rows: unknown[] = [];
    sqlService((cmd) => (cmd === 'plugin:sql|select' ? rows : undefined));
    const { LocalDb } = await freshModules();
    await expect(LocalDb.getSyncMeta('last_synced_at')).resolves.toBeNull();
    rows = [{ value: '2024-05-01T08:00:00.000Z' }];
    await expect(LocalDb.getSyncMeta('last_synced_at')).resolves.toBe('2024-05-01T08:00:00.000Z');
  });
});
