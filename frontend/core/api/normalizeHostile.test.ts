// Whatever JSON the service answers, a normaliser gives a record whose every
// field holds its own kind, and one bad record never fails its list.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClient } from './client';
import { normalizeCustomer, normalizeOrder, normalizeOrderItem, normalizeProduct, normalizeUser } from './normalize';
import { normalizeShopInfo, normalizeStaffMember, normalizeStockRecord, normalizeTask } from './normalizeExtras';

const NOW = new Date('2024-05-01T08:00:00.000Z');

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

// Every kind of JSON value, and the odd ones a service gets wrong most.
const HOSTILE: unknown[] = [
  null, true, false, 0, -1, 1.5, 1e308, '', ' ', 'abc', '12', '2024-02-30', 'NaN', 'Infinity',
  [], [null], [1, 'a'], {}, { a: 1 }, { toString: 'x' },
];

type Kind = 'text' | 'text|null?' | 'number' | 'boolean' | 'list' | 'time' | 'text?' | 'text|null' | 'number|null' | 'number?' | 'texts' | 'details';

const isTime = (v: unknown) => typeof v === 'string' && !Number.isNaN(Date.parse(v));
const CHECKS: Record<Kind, (v: unknown) => boolean> = {
  text: (v) => typeof v === 'string',
  'text?': (v) => v === undefined || typeof v === 'string',
  'text|null': (v) => v === null || typeof v === 'string',
  'text|null?': (v) => v === undefined || v === null || typeof v === 'string',
  number: (v) => typeof v === 'number' && Number.isFinite(v),
  'number?': (v) => v === undefined || (typeof v === 'number' && Number.isFinite(v)),
  'number|null': (v) => v === null || (typeof v === 'number' && Number.isFinite(v)),
  boolean: (v) => typeof v === 'boolean',
  list: (v) => Array.isArray(v),
  texts: (v) => Array.isArray(v) && v.every((e) => typeof e === 'string'),
  time: isTime,
  details: (v) => v === null || typeof v === 'string' || (typeof v === 'object' && !Array.isArray(v)),
};

interface Case {
  name: string;
  read: (value: unknown) => Record<string, unknown>;
  /** The keys the service may send, each fed every hostile value. */
  sourceKeys: string[];
  fields: Record<string, Kind>;
}

const CASES: Case[] = [
  {
    name: 'user',
    read: (v) => ({ ...normalizeUser(v) }),
    sourceKeys: ['id', 'email', 'phone', 'displayName', 'display_name', 'name', 'realName', 'businessName', 'position',
      'avatarUrl', 'shopId', 'role', 'createdAt', 'created_at'],
    fields: { id: 'text', email: 'text?', phone: 'text', name: 'text', real_name: 'text?', business_name: 'text?',
      position: 'text?', avatar_url: 'text?', shop_id: 'text?', role: 'text?', created_at: 'time' },
  },
  {
    name: 'product',
    read: (v) => normalizeProduct(v),
    sourceKeys: ['id', 'name', 'shopId', 'imageUrl', 'specification', 'spec', 'weight', 'costPrice', 'sellPrice',
      'price', 'stock', 'stockAlert', 'isActive', 'updatedAt', 'createdAt', 'unit', 'category', 'brand', 'barcode',
      'description'],
    fields: { id: 'text', name: 'text', shop_id: 'text', image_url: 'text|null', spec: 'text|null',
      weight: 'number|null', cost_price: 'number|null', sell_price: 'number|null', stock: 'number|null',
      stock_alert: 'number|null', is_active: 'boolean', updated_at: 'text', created_at: 'text', unit: 'text|null?',
      category: 'text|null?', brand: 'text|null?', barcode: 'text|null?', description: 'text|null?' },
  },
  {
    name: 'order item',
    read: (v) => ({ ...normalizeOrderItem(v) }),
    sourceKeys: ['id', 'orderId', 'productId', 'productName', 'spec', 'unit', 'quantity', 'unitPrice', 'price',
      'costPrice', 'subtotal', 'imageUrl'],
    fields: { id: 'text', order_id: 'text', product_id: 'text', product_name: 'text', spec: 'text?', unit: 'text?',
      quantity: 'number', unit_price: 'number', cost_price: 'number?', subtotal: 'number', image_url: 'text?' },
  },
  {
    name: 'order',
    read: (v) => normalizeOrder(v),
    sourceKeys: ['id', 'shopId', 'customerId', 'customerName', 'totalAmount', 'paidAmount', 'discount', 'notes',
      'note', 'address', 'details', 'status', 'paymentStatus', 'payment_status', 'updatedAt', 'orderDate', 'createdAt'],
    fields: { id: 'text', shop_id: 'text', customer_id: 'text', customer_name: 'text', total_amount: 'number',
      paid_amount: 'number', discount: 'number', notes: 'text', delivery_address: 'text', details: 'details',
      status: 'text', payment_status: 'text', updated_at: 'text', created_at: 'text' },
  },
  {
    name: 'customer',
    read: (v) => normalizeCustomer(v),
    sourceKeys: ['id', 'shopId', 'name', 'phone', 'address', 'region', 'notes', 'avatarUrl', 'tags', 'type',
      'createdAt', 'updatedAt', 'created_at', 'balance', 'total_orders', 'total_amount'],
    fields: { id: 'text', shop_id: 'text', name: 'text', phone: 'text?', address: 'text?', region: 'text?',
      notes: 'text?', avatar_url: 'text?', tags: 'texts', type: 'text?', created_at: 'time', updated_at: 'time',
      balance: 'number?', total_orders: 'number?', total_amount: 'number?' },
  },
  {
    name: 'delivery task',
    read: (v) => ({ ...normalizeTask(v) }),
    sourceKeys: ['id', 'taskNumber', 'shopId', 'orderIds', 'driverId', 'driverName', 'driverPhone', 'scheduledDate',
      'scheduledTime', 'priority', 'status', 'notes', 'createdAt', 'updatedAt', 'completedAt', 'userId'],
    fields: { id: 'text', task_number: 'text', shop_id: 'text', order_ids: 'text', driver_id: 'text?',
      driver_name: 'text?', driver_phone: 'text?', scheduled_date: 'text?', scheduled_time: 'text?',
      priority: 'text', status: 'text', notes: 'text?', created_at: 'number', updated_at: 'number',
      completed_at: 'number?', user_id: 'text' },
  },
  {
    name: 'stock record',
    read: (v) => ({ ...normalizeStockRecord(v) }),
    sourceKeys: ['id', 'productId', 'productName', 'operationType', 'quantity', 'beforeQuantity', 'afterQuantity',
      'unit', 'unitPrice', 'totalAmount', 'operatedBy', 'reason', 'batchNumber', 'supplierName', 'note',
      'voucherImages', 'timestamp', 'shopId'],
    fields: { id: 'text', product_id: 'text', product_name: 'text', operation_type: 'text', quantity: 'number',
      before_quantity: 'number', after_quantity: 'number', unit: 'text', unit_price: 'number?',
      total_amount: 'number?', operated_by: 'text', reason: 'text', batch_number: 'text', supplier_name: 'text',
      note: 'text', voucher_images: 'texts' },
  },
  {
    name: 'shop',
    read: (v) => ({ ...normalizeShopInfo(v) }),
    sourceKeys: ['name', 'address', 'phone', 'description', 'inviteCode', 'province', 'city', 'county'],
    fields: { name: 'text', address: 'text', phone: 'text', description: 'text', invite_code: 'text',
      province: 'text', city: 'text', county: 'text' },
  },
  {
    name: 'staff member',
    read: (v) => ({ ...normalizeStaffMember(v) }),
    sourceKeys: ['id', 'realName', 'name', 'phone', 'role', 'status'],
    fields: { id: 'text', name: 'text', phone: 'text', role: 'text', status: 'text' },
  },
];

function wrongFields(record: Record<string, unknown>, fields: Record<string, Kind>): string[] {
  return Object.entries(fields)
    .filter(([key, kind]) => !CHECKS[kind](record[key]))
    .map(([key, kind]) => `${key} (${kind}) = ${JSON.stringify(record[key])}`);
}

describe.each(CASES)('the $name normaliser', ({ read, sourceKeys, fields }) => {
  it.each(HOSTILE.map((v) => [JSON.stringify(v) ?? String(v), v]))('reads the whole answer %s as defaults', (_l, value) => {
    expect(wrongFields(read(value), fields)).toEqual([]);
  });

  it('gives every field its own kind whatever value any key holds', () => {
    const wrong: string[] = [];
    for (const key of sourceKeys) {
      for (const value of HOSTILE) {
        let record: Record<string, unknown>;
        try {
          record = read({ [key]: value });
        } catch (error) {
          wrong.push(`${key}=${JSON.stringify(value)} threw ${String(error)}`);
          continue;
        }
        for (const problem of wrongFields(record, fields)) wrong.push(`${key}=${JSON.stringify(value)}: ${problem}`);
      }
    }
    expect(wrong).toEqual([]);
  });
});

describe('the odd answers that broke the client', () => {
  it.each([
    ['a user time given as ISO text is that time', () => normalizeUser({ createdAt: '2023-06-01T10:00:00Z' }).created_at,
      '2023-06-01T10:00:00.000Z'],
    ['a numeric order status reads as pending', () => normalizeOrder({ status: 3 }).status, 'pending'],
    ['a stock of words is no stock', () => normalizeProduct({ stock: 'abc' }).stock, null],
    ['a stock in numeric text is its number', () => normalizeProduct({ stock: ' 12 ' }).stock, 12],
    ['a price of true is no price', () => normalizeProduct({ sellPrice: true, price: 9 }).sell_price, 9],
    ['a numeric id is its text', () => normalizeOrder({ id: 1042 }).id, '1042'],
    ['an inactive flag that is no boolean keeps the product active', () => normalizeProduct({ isActive: 'no' }).is_active, true],
    ['a details list is no document', () => normalizeOrder({ details: [1] }).details, null],
    ['tags keep only their texts', () => normalizeCustomer({ tags: ['vip', 3, null] }).tags, ['vip']],
    ['a customer figure in text is its number', () => normalizeCustomer({ total_amount: '88.5' }).total_amount, 88.5],
  ])('%s', (_name, read, expected) => {
    expect(read()).toEqual(expected);
  });
});

describe('one bad record never fails its list', () => {
  function clientAnswering(answer: unknown): ApiClient {
    vi.stubGlobal('fetch', vi.fn(async () => new Response(JSON.stringify(answer), { status: 200 })));
    return new ApiClient();
  }

  it('keeps every object of a pull and leaves out what is no record', async () => {
    const orders = [{ id: 'a', status: 3 }, null, 5, 'x', [], { id: 'b', status: 'PAID', totalAmount: { v: 1 } }];
    const read = await clientAnswering({ orders }).getOrders();
    expect(read.map((o) => [o.id, o.status, o.total_amount])).toEqual([['a', 'pending', 0], ['b', 'pending', 0]]);
  });

  it.each([
    ['products', (c: ApiClient) => c.getProducts(), { products: [null, { id: 'p', stock: 'abc' }] }],
    ['customers', (c: ApiClient) => c.getCustomers(), [{ id: 'c', createdAt: 'soon' }, true]],
    ['tasks', (c: ApiClient) => c.getDeliveryTasks(), { tasks: [{ id: 't', createdAt: {} }, 0] }],
    ['stock records', (c: ApiClient) => c.getStockRecords(), { records: [{ id: 'r', voucherImages: 'k' }, null] }],
  ])('reads the %s list past a broken entry', async (_name, read, answer) => {
    const list = await read(clientAnswering(answer));
    expect(list).toHaveLength(1);
  });

  it('reads an order whose lines hold entries that are no records', async () => {
    const order = await clientAnswering({ id: 'o', items: [null, { id: 'i', quantity: 'two' }, 7] }).getOrder('o');
    expect(order.items).toEqual([expect.objectContaining({ id: 'i', quantity: 0, subtotal: 0 })]);
  });

  it.each([null, [], 'x', 5])('reads a sign-in or shop answer %j that is no object as holding nothing', async (answer) => {
    expect((await clientAnswering(answer).login('a@b.c', 'secret1')).token).toBeUndefined();
    expect(await clientAnswering(answer).ensureShopId()).toBeUndefined();
  });
});
