import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '../api/client';
import type { Customer, Order, OrderItem, Product } from '../api/types';
import { LocalDb } from '../db/localDb';
import { registerToastReceiver } from '../ui/toast';
import { useAppStore } from './appStore';
import { CACHE_NOT_UPDATED, ORDER_CREATED_CACHE_NOT_UPDATED, customerWrites, orderWrites, productWrites } from './records';

const initial = useAppStore.getState();
const product = (id: string, extra: Partial<Product> = {}) => ({ id, name: id, stock: 1, ...extra }) as Product;
const customer = (id: string, extra: Partial<Customer> = {}) => ({ id, name: id, ...extra }) as Customer;
const order = (id: string, extra: Partial<Order> = {}) => ({ id, status: 'pending', ...extra }) as Order;
const item = (id: string) => ({ id, order_id: 'o9', product_id: 'p', quantity: 1 }) as OrderItem;

// A new order as the service answers it, and the same order read as the list's record.
const CREATED = { id: 'o9', status: 'PENDING', customerId: 'c1', customerName: '王建国', totalAmount: 36, createdAt: 'T1', updatedAt: 'T1' };
const CREATED_RECORD = {
  ...CREATED,
  shop_id: '',
  customer_id: 'c1',
  customer_name: '王建国',
  total_amount: 36,
  paid_amount: 0,
  discount: 0,
  notes: '',
  delivery_address: '',
  details: null,
  status: 'pending',
  payment_status: 'unpaid',
  updated_at: 'T1',
  created_at: 'T1',
};

let toasts: string[];
let steps: string[];

type ServiceCall = 'createProduct' | 'updateProduct' | 'deleteProduct' | 'createCustomer' | 'updateCustomer' | 'deleteCustomer' |
  'createOrder' | 'getOrder' | 'updateOrder' | 'deleteOrder';

// The service and the cache as the road sees them: each call is noted in `steps`.
function service(name: ServiceCall, answer: unknown) {
  return vi.spyOn(apiClient, name).mockImplementation((async (...args: unknown[]) => {
    steps.push(`service ${String(name)} ${JSON.stringify(args)}`);
    return answer;
  }) as never);
}
function cacheCall<K extends keyof typeof LocalDb>(name: K) {
  return vi.spyOn(LocalDb, name).mockImplementation((async (...args: unknown[]) => {
    steps.push(`cache ${String(name)} ${JSON.stringify(args)}`);
  }) as never);
}

beforeEach(() => {
  toasts = [];
  steps = [];
  registerToastReceiver((message, type) => toasts.push(`${type}:${message}`));
  useAppStore.setState(
    {
      ...initial,
      products: [product('p1'), product('p2')],
      customers: [customer('c1', { phone: '139', notes: '老客户' }), customer('c2')],
      orders: [order('o1'), order('o2', { notes: 'old' })],
    },
    true,
  );
  for (const name of ['upsertProduct', 'deleteProduct', 'upsertCustomer', 'deleteCustomer', 'upsertOrder', 'upsertOrderItems'] as const) {
    cacheCall(name);
  }
});
afterEach(() => registerToastReceiver(() => undefined)());

const ids = (list: { id: string }[]) => list.map((r) => r.id);

interface RoadCase {
  name: string;
  arrange: () => void;
  run: () => Promise<unknown>;
  answer: unknown;
  steps: string[];
  lists: { products?: unknown; customers?: unknown; orders?: unknown };
  /** What a failed cache step tells the user. */
  notice?: string;
}

const CASES: RoadCase[] = [
  {
    name: 'product create',
    arrange: () => service('createProduct', product('p9')),
    run: () => productWrites.create({ name: 'p9' }),
    answer: product('p9'),
    steps: ['service createProduct [{"name":"p9"}]', `cache upsertProduct [${JSON.stringify(product('p9'))}]`],
    lists: { products: ['p9', 'p1', 'p2'] },
  },
  {
    name: 'product update: the list takes the answer in place',
    arrange: () => service('updateProduct', product('p2', { stock: 5 })),
    run: () => productWrites.update('p2', { stock: 5 }),
    answer: product('p2', { stock: 5 }),
    steps: ['service updateProduct ["p2",{"stock":5}]', `cache upsertProduct [${JSON.stringify(product('p2', { stock: 5 }))}]`],
    lists: { products: [product('p1'), product('p2', { stock: 5 })] },
  },
  {
    name: 'product update with a list entry of its own: the cache still takes the answer',
    arrange: () => service('updateProduct', product('p1', { stock: 7, name: 'renamed' })),
    run: () => productWrites.update('p1', { stock: 7 }, (listed) => ({ ...listed, stock: 7 })),
    answer: product('p1', { stock: 7, name: 'renamed' }),
    steps: ['service updateProduct ["p1",{"stock":7}]', `cache upsertProduct [${JSON.stringify(product('p1', { stock: 7, name: 'renamed' }))}]`],
    lists: { products: [product('p1', { stock: 7 }), product('p2')] },
  },
  {
    name: 'product delete',
    arrange: () => service('deleteProduct', {}),
    run: () => productWrites.remove('p1'),
    answer: {},
    steps: ['service deleteProduct ["p1"]', 'cache deleteProduct ["p1"]'],
    lists: { products: ['p2'] },
  },
  {
    name: 'customer create: the answer, unmapped, is cached and listed',
    arrange: () => service('createCustomer', { id: 'c9', name: '新', createdAt: 1 }),
    run: () => customerWrites.create({ name: '新' }),
    answer: { id: 'c9', name: '新', createdAt: 1 },
    steps: ['service createCustomer [{"name":"新"}]', 'cache upsertCustomer [{"id":"c9","name":"新","createdAt":1}]'],
    lists: { customers: ['c9', 'c1', 'c2'] },
  },
  {
    name: 'customer update: the listed customer overlaid with the body and the answer',
    arrange: () => service('updateCustomer', { id: 'c1', name: 'c1', updatedAt: 2 }),
    run: () => customerWrites.update('c1', { name: 'c1', phone: '', notes: '常购化肥' }),
    answer: { id: 'c1', name: 'c1', updatedAt: 2 },
    steps: [
      'service updateCustomer ["c1",{"name":"c1","phone":"","notes":"常购化肥"}]',
      'cache upsertCustomer [{"id":"c1","name":"c1","phone":"","notes":"常购化肥","updatedAt":2}]',
    ],
    lists: { customers: [{ id: 'c1', name: 'c1', phone: '', notes: '常购化肥', updatedAt: 2 }, customer('c2')] },
  },
  {
    name: 'customer update answered with nothing but success keeps the sent fields',
    arrange: () => service('updateCustomer', {}),
    run: () => customerWrites.update('c2', { name: '改名' }),
    answer: {},
    steps: ['service updateCustomer ["c2",{"name":"改名"}]', 'cache upsertCustomer [{"id":"c2","name":"改名"}]'],
    lists: { customers: [customer('c1', { phone: '139', notes: '老客户' }), { id: 'c2', name: '改名' }] },
  },
  {
    name: 'customer delete',
    arrange: () => service('deleteCustomer', {}),
    run: () => customerWrites.remove('c2'),
    answer: {},
    steps: ['service deleteCustomer ["c2"]', 'cache deleteCustomer ["c2"]'],
    lists: { customers: ['c1'] },
  },
  {
    name: 'order create: the answer read as a record is the row, then the items read back, then the head of the list',
    arrange: () => {
      service('createOrder', CREATED);
      service('getOrder', { id: 'o9', items: [item('i1')] });
    },
    run: () => orderWrites.create({ customer_id: 'c1' }),
    answer: CREATED,
    steps: [
      'service createOrder [{"customer_id":"c1"}]',
      `cache upsertOrder [${JSON.stringify(CREATED_RECORD)}]`,
      'service getOrder ["o9"]',
      `cache upsertOrderItems ["o9",[${JSON.stringify(item('i1'))}]]`,
    ],
    lists: { orders: [CREATED_RECORD, order('o1'), order('o2', { notes: 'old' })] },
    notice: ORDER_CREATED_CACHE_NOT_UPDATED,
  },
  {
    name: 'order create answered in the record’s own form keeps it',
    arrange: () => {
      service('createOrder', CREATED_RECORD);
      service('getOrder', { id: 'o9', items: [] });
    },
    run: () => orderWrites.create({}),
    answer: CREATED_RECORD,
    steps: ['service createOrder [{}]', `cache upsertOrder [${JSON.stringify(CREATED_RECORD)}]`, 'service getOrder ["o9"]'],
    lists: { orders: [CREATED_RECORD, order('o1'), order('o2', { notes: 'old' })] },
    notice: ORDER_CREATED_CACHE_NOT_UPDATED,
  },
  {
    name: 'order create whose answer holds a status that is no text lists it as pending',
    arrange: () => {
      service('createOrder', { ...CREATED, status: 7 });
      service('getOrder', { id: 'o9', items: [] });
    },
    run: () => orderWrites.create({}),
    answer: { ...CREATED, status: 7 },
    steps: ['service createOrder [{}]', `cache upsertOrder [${JSON.stringify(CREATED_RECORD)}]`, 'service getOrder ["o9"]'],
    lists: { orders: [CREATED_RECORD, order('o1'), order('o2', { notes: 'old' })] },
    notice: ORDER_CREATED_CACHE_NOT_UPDATED,
  },
  {
    name: 'order status change: only the list, as the page says',
    arrange: () => service('updateOrder', { ok: true }),
    run: () => orderWrites.update('o2', { status: 'completed' }, (listed) => ({ ...listed, status: 'completed' })),
    answer: { ok: true },
    steps: ['service updateOrder ["o2",{"status":"completed"}]'],
    lists: { orders: [order('o1'), order('o2', { notes: 'old', status: 'completed' })] },
  },
  {
    name: 'order update whose entry reads the answer',
    arrange: () => service('updateOrder', { notes: 'from service' }),
    run: () => orderWrites.update<{ notes: string }>('o1', { notes: 'x' }, (listed, answer) => ({ ...listed, ...answer })),
    answer: { notes: 'from service' },
    steps: ['service updateOrder ["o1",{"notes":"x"}]'],
    lists: { orders: [order('o1', { notes: 'from service' }), order('o2', { notes: 'old' })] },
  },
  {
    name: 'order delete: the list only',
    arrange: () => service('deleteOrder', {}),
    run: () => orderWrites.remove('o1'),
    answer: {},
    steps: ['service deleteOrder ["o1"]'],
    lists: { orders: ['o2'] },
  },
];

function expectLists(lists: RoadCase['lists']) {
  const state = useAppStore.getState();
  for (const [name, want] of Object.entries(lists) as [keyof RoadCase['lists'], unknown[]][]) {
    const have = state[name] as { id: string }[];
    if (want.every((w) => typeof w === 'string')) expect(ids(have)).toEqual(want);
    else expect(have).toEqual(want);
  }
}

describe('write road', () => {
  it.each(CASES)('$name', async (c) => {
    c.arrange();
    await expect(c.run()).resolves.toEqual(c.answer);
    expect(steps).toEqual(c.steps);
    expectLists(c.lists);
    expect(toasts).toEqual([]);
  });

  it.each(CASES)('$name: a refused service call rejects with its error and changes nothing', async (c) => {
    c.arrange();
    const first = c.steps[0].split(' ')[1] as ServiceCall;
    vi.spyOn(apiClient, first).mockRejectedValue(new Error('请求失败 (500)'));
    const before = useAppStore.getState();
    await expect(c.run()).rejects.toThrow('请求失败 (500)');
    expect(steps.filter((s) => s.startsWith('cache'))).toEqual([]);
    const after = useAppStore.getState();
    expect([after.products, after.customers, after.orders]).toEqual([before.products, before.customers, before.orders]);
    expect(toasts).toEqual([]);
  });

  it.each(CASES.filter((c) => c.steps.some((s) => s.startsWith('cache'))))(
    '$name: a failed cache step still resolves with the answer, the list follows it, and the user is told',
    async (c) => {
      c.arrange();
      const firstCache = c.steps.find((s) => s.startsWith('cache'))!.split(' ')[1] as keyof typeof LocalDb;
      vi.spyOn(LocalDb, firstCache).mockRejectedValue('error returned from database: (code: 13) database or disk is full');
      const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
      await expect(c.run()).resolves.toEqual(c.answer);
      expectLists(c.lists);
      expect(toasts).toEqual([`info:${c.notice ?? CACHE_NOT_UPDATED}`]);
      expect(logged).toHaveBeenCalledWith('本地缓存写入失败:', 'error returned from database: (code: 13) database or disk is full');
    },
  );

  it('a new order whose items cannot be read back is still listed once, with one notice', async () => {
    service('createOrder', CREATED);
    vi.spyOn(apiClient, 'getOrder').mockRejectedValue(new Error('网络错误'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(orderWrites.create({})).resolves.toEqual(CREATED);
    expect(steps).toEqual(['service createOrder [{}]', `cache upsertOrder [${JSON.stringify(CREATED_RECORD)}]`]);
    expect(ids(useAppStore.getState().orders)).toEqual(['o9', 'o1', 'o2']);
    expect(toasts).toEqual([`info:${ORDER_CREATED_CACHE_NOT_UPDATED}`]);
  });

  it('changes the list as it is when the service answers, so a pull that finished meanwhile stays', async () => {
    let answer!: (value: unknown) => void;
    vi.spyOn(apiClient, 'updateOrder').mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const change = orderWrites.update('o2', { status: 'cancelled' }, (listed) => ({ ...listed, status: 'cancelled' }));
    useAppStore.getState().setOrders([order('pulled'), order('o2', { notes: 'pulled' })]);
    answer({});
    await change;
    expect(useAppStore.getState().orders).toEqual([order('pulled'), order('o2', { notes: 'pulled', status: 'cancelled' })]);
  });
});
