import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Order } from '../api/types';
import { statusBody, toOrderPayload } from './orderPayload';

const STORE = {
  id: 'o1',
  order_number: 'SO-STORE',
  shop_id: 's1',
  customer_id: 'c1',
  customer_name: '王建国',
  customer_phone: '139',
  delivery_address: '寿光市东关村',
  total_amount: 280,
  paid_amount: 100,
  status: 'cancelled',
  payment_status: 'partial',
  notes: 'store notes',
  delivery_date: '2024-05-03',
  details: '{"signedBy":"王"}',
  created_at: '2024-05-01T08:00:00.000Z',
} as unknown as Order;

const LOADED = {
  ...STORE,
  order_number: 'SO-LOADED',
  customer_phone: '138',
  notes: 'loaded notes',
  details: '{"loaded":true}',
  items: [
    { id: 'l1', product_id: 'p1', product_name: '尿素', unit_price: 115, quantity: 2, unit: '袋' },
    { id: 'l2', product_id: 'p2', product_name: '剪刀', unit_price: 'x', quantity: undefined },
  ],
} as unknown as Order;

const KEYS = ['id', 'orderNumber', 'customerId', 'customerName', 'customerPhone', 'address', 'totalAmount', 'orderDate',
  'status', 'paymentStatus', 'paidAmount', 'notes', 'deliveryDate', 'items', 'details', 'shopId'];

afterEach(() => vi.useRealTimers());

describe('toOrderPayload', () => {
  it('carries its keys in order, with the lines’ keys in order', () => {
    const body = toOrderPayload(STORE, LOADED);
    expect(Object.keys(body)).toEqual(KEYS);
    expect(Object.keys(body.items[0])).toEqual(['id', 'productId', 'productName', 'price', 'quantity', 'unit']);
  });

  it('fills every key from the store order and the loaded order', () => {
    expect(toOrderPayload(STORE, LOADED)).toEqual({
      id: 'o1',
      orderNumber: 'SO-LOADED',
      customerId: 'c1',
      customerName: '王建国',
      customerPhone: '138',
      address: '寿光市东关村',
      totalAmount: 280,
      orderDate: '2024-05-01T08:00:00.000Z',
      status: 'CANCELLED',
      paymentStatus: 'PARTIAL',
      paidAmount: 100,
      notes: 'loaded notes',
      deliveryDate: '2024-05-03',
      items: [
        { id: 'l1', productId: 'p1', productName: '尿素', price: 115, quantity: 2, unit: '袋' },
        { id: 'l2', productId: 'p2', productName: '剪刀', price: 0, quantity: 0, unit: '' },
      ],
      details: '{"signedBy":"王"}',
      shopId: 's1',
    });
  });

  it.each([
    ['orderNumber: the loaded order’s orderNumber key', { orderNumber: 'SO-CAMEL', order_number: undefined }, {}, 'orderNumber', 'SO-CAMEL'],
    ['orderNumber: the store order’s when the loaded one has none', { order_number: undefined }, {}, 'orderNumber', 'SO-STORE'],
    ['orderNumber: the id when neither has one', { order_number: undefined }, { order_number: undefined }, 'orderNumber', 'o1'],
    ['customerId: null when empty', {}, { customer_id: '' }, 'customerId', null],
    ['customerName: empty when absent', {}, { customer_name: undefined }, 'customerName', ''],
    ['customerPhone: the store order’s when the loaded one has none', { customer_phone: undefined }, {}, 'customerPhone', '139'],
    ['customerPhone: null when neither has one', { customer_phone: '' }, { customer_phone: undefined }, 'customerPhone', null],
    ['customerPhone: the service’s camelCase key', { customer_phone: undefined, customerPhone: '137' }, { customer_phone: undefined }, 'customerPhone', '137'],
    ['deliveryDate: the service’s camelCase key', {}, { delivery_date: undefined, deliveryDate: '2024-06-01' }, 'deliveryDate', '2024-06-01'],
    ['deliveryDate: null when none', {}, { delivery_date: undefined }, 'deliveryDate', null],
    ['totalAmount: rounded to the fen', {}, { total_amount: 642.4000000000054 }, 'totalAmount', 642.4],
    ['paidAmount: rounded to the fen', {}, { paid_amount: 0.30000000000000004 }, 'paidAmount', 0.3],
    ['address: null when empty', {}, { delivery_address: '' }, 'address', null],
    ['totalAmount: 0 when not a number', {}, { total_amount: Number.NaN }, 'totalAmount', 0],
    ['paidAmount: numeric text as its number', {}, { paid_amount: '12.5' }, 'paidAmount', 12.5],
    ['status: PENDING when absent', {}, { status: undefined }, 'status', 'PENDING'],
    ['paymentStatus: UNPAID when absent, not the badge', {}, { payment_status: undefined, paid_amount: 280 }, 'paymentStatus', 'UNPAID'],
    ['notes: the store order’s when the loaded one’s are null', { notes: null }, {}, 'notes', 'store notes'],
    ['notes: empty loaded notes are kept', { notes: '' }, {}, 'notes', ''],
    ['notes: empty when neither has any', { notes: undefined }, { notes: undefined }, 'notes', ''],
    ['details: the loaded order’s when the store order’s are null', {}, { details: null }, 'details', '{"loaded":true}'],
    ['details: an object stays an object', {}, { details: { a: 1 } }, 'details', { a: 1 }],
    ['details: null when neither holds one', { details: undefined }, { details: null }, 'details', null],
    ['shopId: null when empty', {}, { shop_id: '' }, 'shopId', null],
  ])('%s', (_case, loaded, store, key, value) => {
    const body = toOrderPayload({ ...STORE, ...store } as Order, { ...LOADED, ...loaded } as Order);
    expect(body[key as keyof typeof body]).toEqual(value);
  });

  it('without a loaded order: the store order’s values and no lines', () => {
    const body = toOrderPayload(STORE, null);
    expect(body).toMatchObject({ orderNumber: 'SO-STORE', customerPhone: '139', notes: 'store notes', items: [] });
  });

  it('stamps the current time when the order has no creation time', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-01-02T03:04:05.678Z'));
    expect(toOrderPayload({ ...STORE, created_at: undefined } as unknown as Order, LOADED).orderDate).toBe('2026-01-02T03:04:05.678Z');
  });

  it('puts overrides in their keys’ places and adds no key of its own', () => {
    const body = toOrderPayload(STORE, LOADED, { notes: '新备注', details: '{"x":1}', bogus: 1 } as never);
    expect(Object.keys(body)).toEqual(KEYS);
    expect(body).toMatchObject({ notes: '新备注', details: '{"x":1}' });
  });
});

describe('status bodies', () => {
  it('the status-only body is the lower-case status alone; the full body upper-cases it', () => {
    expect(JSON.stringify(statusBody('cancelled'))).toBe('{"status":"cancelled"}');
    expect(toOrderPayload({ ...STORE, status: 'cancelled' }, LOADED).status).toBe('CANCELLED');
  });
});
