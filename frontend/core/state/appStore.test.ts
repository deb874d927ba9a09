import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// Whose the cache is; the tests change it as a sign-in of another user would.
const owner = vi.hoisted(() => ({ current: 'u1' as string | null }));
vi.mock('../db/cacheOwner', () => ({ cacheOwner: () => owner.current }));

import { apiClient } from '../api/client';
import type { Customer, Order, Product } from '../api/types';
import { LocalDb } from '../db/localDb';
import { navigateTo, useAppStore, writeBacksSettled } from './appStore';

const initial = useAppStore.getState();

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const product = (id: string, is_active = true) => ({ id, name: id, is_active }) as Product;
const customer = (id: string) => ({ id, name: id }) as Customer;
const order = (id: string) => ({ id }) as Order;

/** The service's three lists, answered at once unless a test holds them. */
function serviceLists(products: Product[], customers: Customer[], orders: Order[]) {
  return {
    products: vi.spyOn(apiClient, 'getProducts').mockResolvedValue(products),
    customers: vi.spyOn(apiClient, 'getCustomers').mockResolvedValue(customers),
    orders: vi.spyOn(apiClient, 'getOrders').mockResolvedValue(orders),
  };
}

/** A cache that records each pull's write-back, as the lists and the time it was given. */
function cache(rows: { products?: Product[]; customers?: Customer[]; orders?: Order[] } = {}) {
  const writes: string[] = [];
  vi.spyOn(LocalDb, 'getProducts').mockResolvedValue(rows.products ?? []);
  vi.spyOn(LocalDb, 'getCustomers').mockResolvedValue(rows.customers ?? []);
  vi.spyOn(LocalDb, 'getOrders').mockResolvedValue(rows.orders ?? []);
  vi.spyOn(LocalDb, 'writePull').mockImplementation(async (lists, syncedAt) => {
    writes.push(describeWrite(lists, syncedAt));
    return {};
  });
  return writes;
}

const writePull = () => vi.mocked(LocalDb.writePull);

const describeWrite = (lists: { products: Product[]; customers: Customer[]; orders: Order[] }, syncedAt: string) =>
  [lists.products, lists.customers, lists.orders].map((list) => list.map((r) => r.id).join(',')).join(' | ') +
  ` @ ${syncedAt}`;

beforeEach(() => {
  useAppStore.setState(initial, true);
  owner.current = 'u1';
});
afterEach(() => {
  vi.useRealTimers();
});

describe('page switch', () => {
  it('replaces the parameters whole at every change', () => {
    navigateTo('order-detail', { id: 'o1' });
    expect(useAppStore.getState()).toMatchObject({ currentPage: 'order-detail', navParams: { id: 'o1' } });
    useAppStore.getState().navigateTo('orders');
    expect(useAppStore.getState().navParams).toEqual({});
  });
});

describe('syncFromServer', () => {
  it('replaces the lists at once, inactive products included, and writes them back afterwards in one call', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2024-05-01T08:00:00.000Z'));
    serviceLists([product('p1'), product('p2', false)], [customer('c1')], [order('o1')]);
    const writes = cache();
    await useAppStore.getState().syncFromServer();
    const state = useAppStore.getState();
    expect(state.products.map((p) => p.id)).toEqual(['p1', 'p2']);
    expect(state.syncStatus).toEqual({ is_syncing: false, last_synced_at: '2024-05-01T08:00:00.000Z' });
    await vi.waitFor(() => expect(writes).toHaveLength(1));
    expect(writes).toEqual(['p1,p2 | c1 | o1 @ 2024-05-01T08:00:00.000Z']);
  });

  it('does not wait for the write-back', async () => {
    serviceLists([product('p1')], [], []);
    const held = deferred<Record<string, number>>();
    cache();
    writePull().mockReturnValue(held.promise);
    await useAppStore.getState().syncFromServer();
    expect(useAppStore.getState().syncStatus.last_synced_at).toBeDefined();
    expect(writePull()).toHaveBeenCalledOnce();
    held.resolve({});
  });

  it('logs a failed write-back once, and the records the cache could not hold', async () => {
    serviceLists([product('a')], [customer('c1')], []);
    cache();
    const full = 'error returned from database: (code: 13) database or disk is full';
    writePull().mockRejectedValueOnce(full).mockResolvedValueOnce({ products: 2, customers: 1 });
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await useAppStore.getState().syncFromServer();
    await vi.waitFor(() => expect(error).toHaveBeenCalledTimes(1));
    await useAppStore.getState().syncFromServer();
    await vi.waitFor(() => expect(error).toHaveBeenCalledTimes(3));
    expect(error.mock.calls).toEqual([
      ['写入本地缓存失败:', full],
      ['写入本地缓存时略过 2 条没有名称的记录 (products)'],
      ['写入本地缓存时略过 1 条没有名称的记录 (customers)'],
    ]);
  });

  it('drops the lists of a pull that another user\'s sign-in overtook, and writes nothing', async () => {
    useAppStore.setState({ customers: [customer('mine')] });
    const writes = cache();
    const lists = deferred<Product[]>();
    serviceLists([], [customer('theirs')], []).products.mockReturnValue(lists.promise);
    const pull = useAppStore.getState().syncFromServer();
    owner.current = 'u2';
    lists.resolve([product('theirs')]);
    await pull;
    const state = useAppStore.getState();
    expect(state.customers.map((c) => c.id)).toEqual(['mine']);
    expect(state.syncStatus.is_syncing).toBe(false);
    await writeBacksSettled();
    expect(writes).toEqual([]);
  });

  // Each write-back is whole; run side by side, the older could land last.
  it('runs write-backs one after the other, and skips one that a later pull overtook while it waited', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const writes = cache();
    const first = deferred<Record<string, number>>();
    writePull().mockImplementationOnce(async (lists, syncedAt) => {
      writes.push(`${describeWrite(lists, syncedAt)} (held)`);
      return first.promise;
    });
    const lists = serviceLists([], [], []);
    for (const [id, at] of [['A', '2024-05-01T08:00:00.000Z'], ['B', '2024-05-01T08:00:01.000Z'], ['C', '2024-05-01T08:00:02.000Z']]) {
      vi.setSystemTime(new Date(at));
      lists.products.mockResolvedValueOnce([product(id)]);
      await useAppStore.getState().syncFromServer();
    }
    expect(writes).toEqual(['A |  |  @ 2024-05-01T08:00:00.000Z (held)']);
    first.resolve({});
    await writeBacksSettled();
    expect(writes.slice(1)).toEqual(['C |  |  @ 2024-05-01T08:00:02.000Z']);
    expect(useAppStore.getState().products.map((p) => p.id)).toEqual(['C']);
  });

  it('does not start a waiting write-back once another user has taken the cache over', async () => {
    cache();
    const first = deferred<Record<string, number>>();
    writePull().mockReturnValueOnce(first.promise);
    const lists = serviceLists([product('p1')], [], []);
    await useAppStore.getState().syncFromServer();
    lists.products.mockResolvedValueOnce([product('p2')]);
    await useAppStore.getState().syncFromServer();
    owner.current = 'u2';
    first.resolve({});
    await writeBacksSettled();
    expect(writePull()).toHaveBeenCalledOnce();
  });

  it('keeps all three lists when one request fails, and shows and logs nothing', async () => {
    useAppStore.setState({
      products: [product('old')],
      syncStatus: { is_syncing: false, last_synced_at: 'T0' },
    });
    serviceLists([product('new')], [], [order('o')]).customers.mockRejectedValue(new Error('请求失败 (500)'));
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await useAppStore.getState().syncFromServer();
    const state = useAppStore.getState();
    expect(state.products.map((p) => p.id)).toEqual(['old']);
    expect(state.orders).toEqual([]);
    expect(state.syncStatus).toEqual({ is_syncing: false, last_synced_at: 'T0' });
    expect(error).not.toHaveBeenCalled();
  });

  it('lets interleaved pulls run: the first to finish ends syncing, the last to finish wins', async () => {
    cache();
    const first = deferred<Product[]>();
    const second = deferred<Product[]>();
    serviceLists([], [], []).products.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const store = useAppStore.getState();
    const pullA = store.syncFromServer();
    const pullB = store.syncFromServer();
    expect(useAppStore.getState().syncStatus.is_syncing).toBe(true);

    second.resolve([product('from-B')]);
    await pullB;
    expect(useAppStore.getState().syncStatus.is_syncing).toBe(false);
    first.resolve([product('from-A')]);
    await pullA;
    expect(useAppStore.getState().products.map((p) => p.id)).toEqual(['from-A']);
  });
});

describe('loadFromLocal', () => {
  it('fills the three lists from the cache', async () => {
    cache({ products: [product('cp')], customers: [customer('cc')], orders: [order('co')] });
    await useAppStore.getState().loadFromLocal();
    const { products, customers, orders } = useAppStore.getState();
    expect([products[0].id, customers[0].id, orders[0].id]).toEqual(['cp', 'cc', 'co']);
  });

  it('logs a failed read and keeps the lists it had', async () => {
    useAppStore.setState({ orders: [order('kept')] });
    cache();
    vi.spyOn(LocalDb, 'getCustomers').mockRejectedValue('database sqlite:sorv.db not loaded');
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(useAppStore.getState().loadFromLocal()).resolves.toBeUndefined();
    expect(useAppStore.getState().orders.map((o) => o.id)).toEqual(['kept']);
    expect(error).toHaveBeenCalledWith('从本地加载失败:', 'database sqlite:sorv.db not loaded');
  });

  it('replaces a finished pull when it finishes later', async () => {
    serviceLists([product('service')], [], []);
    cache();
    const slowRead = deferred<Product[]>();
    vi.spyOn(LocalDb, 'getProducts').mockReturnValue(slowRead.promise);
    const load = useAppStore.getState().loadFromLocal();
    await useAppStore.getState().syncFromServer();
    slowRead.resolve([product('cached')]);
    await load;
    expect(useAppStore.getState().products.map((p) => p.id)).toEqual(['cached']);
  });
});

describe('awaitingPull', () => {
  const outcomes: [string, (lists: ReturnType<typeof deferred<Product[]>>) => void][] = [
    ['brings its lists', (lists) => lists.resolve([product('p')])],
    ['fails', (lists) => lists.reject(new Error('请求失败 (502)'))],
    ["is overtaken by another user's sign-in", (lists) => {
      owner.current = 'u2';
      lists.resolve([product('p')]);
    }],
  ];
  it.each(outcomes)('holds from start through the load of an empty cache until the pull after it ends: a pull that %s', async (_, end) => {
    cache();
    const lists = deferred<Product[]>();
    serviceLists([], [], []).products.mockReturnValue(lists.promise);
    expect(useAppStore.getState().awaitingPull).toBe(true);
    await useAppStore.getState().loadFromLocal();
    const pull = useAppStore.getState().syncFromServer();
    expect(useAppStore.getState()).toMatchObject({ awaitingPull: true, products: [] });
    end(lists);
    await pull;
    expect(useAppStore.getState().awaitingPull).toBe(false);
  });

  it('holds again when a later load replaces the lists with the cache\'s, and a failed read changes nothing', async () => {
    cache();
    serviceLists([product('p')], [], []);
    await useAppStore.getState().syncFromServer();
    expect(useAppStore.getState().awaitingPull).toBe(false);
    vi.spyOn(LocalDb, 'getOrders').mockRejectedValueOnce('database sqlite:sorv.db not loaded');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await useAppStore.getState().loadFromLocal();
    expect(useAppStore.getState().awaitingPull).toBe(false);
    await useAppStore.getState().loadFromLocal();
    expect(useAppStore.getState().awaitingPull).toBe(true);
  });
});

describe('refreshAll', () => {
  it('shows loading until both actions have finished, then the service lists', async () => {
    cache({ products: [product('cached')] });
    const lists = deferred<Product[]>();
    serviceLists([], [], []).products.mockReturnValue(lists.promise);
    const run = useAppStore.getState().refreshAll();
    expect(useAppStore.getState().loading).toBe(true);
    await vi.waitFor(() => expect(useAppStore.getState().products.map((p) => p.id)).toEqual(['cached']));
    expect(useAppStore.getState().loading).toBe(true);
    lists.resolve([product('service')]);
    await run;
    expect(useAppStore.getState()).toMatchObject({ loading: false, products: [{ id: 'service' }] });
  });
});
