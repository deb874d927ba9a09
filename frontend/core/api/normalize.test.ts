import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  normalizeCustomer,
  normalizeOrder,
  normalizeOrderItem,
  normalizeProduct,
  normalizeUser,
} from './normalize';
import {
  normalizeShopInfo,
  normalizeStaffMember,
  normalizeStockRecord,
  normalizeTask,
} from './normalizeExtras';

const NOW = new Date('2024-05-01T08:00:00.000Z');

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('order status mapping', () => {
  it.each([
    ['SHIPPED', 'shipping'],
    ['Shipped', 'shipping'],
    ['canceled', 'pending'],
    ['CANCELLED', 'cancelled'],
    ['', 'pending'],
    [undefined, 'pending'],
    ['returned', 'returned'],
    ['mystery', 'pending'],
  ])('status %j becomes %s', (status, expected) => {
    expect(normalizeOrder({ status }).status).toBe(expected);
  });

  it.each([
    [{ paymentStatus: 'FULL' }, 'paid'],
    [{ payment_status: 'partially_paid' }, 'partial'],
    [{ paymentStatus: '', payment_status: 'PAID' }, 'paid'],
    [{ paymentStatus: '' }, 'unpaid'],
    [{ paymentStatus: 'refunded' }, 'unpaid'],
  ])('payment %j becomes %s', (fields, expected) => {
    expect(normalizeOrder(fields).payment_status).toBe(expected);
  });

  it.each([3, true, ['PAID'], { value: 'paid' }])('reads a status %j that is not text as the default', (raw) => {
    expect(normalizeOrder({ status: raw, paymentStatus: raw })).toMatchObject({ status: 'pending', payment_status: 'unpaid' });
  });
});

describe('normalizeOrder', () => {
  it.each([
    [{ notes: '', note: 'call first' }, 'call first'],
    [{ notes: 'keep', note: 'other' }, 'keep'],
    [{}, ''],
  ])('notes of %j are %j', (fields, expected) => {
    expect(normalizeOrder(fields).notes).toBe(expected);
  });

  it('keeps the service keys beside the mapped ones and fills the defaults', () => {
    const order = normalizeOrder({ id: 'o1', orderNumber: 'NO-7', totalAmount: '12.5', address: 'Field 3' });
    expect(order).toMatchObject({
      id: 'o1',
      orderNumber: 'NO-7',
      total_amount: 12.5,
      paid_amount: 0,
      discount: 0,
      delivery_address: 'Field 3',
      details: null,
      shop_id: '',
      created_at: NOW.toISOString(),
      updated_at: NOW.toISOString(),
    });
  });

  it('takes the order date before the creation time', () => {
    expect(normalizeOrder({ orderDate: '2024-01-02', createdAt: '2023-01-01' }).created_at).toBe(
      '2024-01-02',
    );
  });

  it('gives a non-numeric amount its default, passing to the next key', () => {
    expect(normalizeOrder({ totalAmount: 'abc' }).total_amount).toBe(0);
    expect(normalizeOrder({ totalAmount: 'abc', total_amount: '7.5' }).total_amount).toBe(7.5);
  });
});

describe('normalizeProduct', () => {
  it.each([
    [{ price: 12 }, 12],
    [{ sellPrice: 0, price: 12 }, 0],
    [{ sell_price: '8.5' }, 8.5],
    [{}, null],
  ])('sell price of %j is %j', (fields, expected) => {
    expect(normalizeProduct(fields).sell_price).toBe(expected);
  });

  it('maps the camelCase keys and keeps the originals', () => {
    const p = normalizeProduct({
      id: 'p1',
      name: 'Urea',
      shopId: 's1',
      imageUrl: 'a.jpg',
      specification: '50kg',
      costPrice: '30',
      stockAlert: 5,
      stock: 0,
      isActive: false,
      unit: 'bag',
    });
    expect(p).toMatchObject({
      shop_id: 's1',
      image_url: 'a.jpg',
      spec: '50kg',
      cost_price: 30,
      stock_alert: 5,
      stock: 0,
      is_active: false,
      unit: 'bag',
      shopId: 's1',
    });
  });

  it('fills defaults for an empty answer', () => {
    expect(normalizeProduct({})).toMatchObject({
      id: '',
      name: '',
      shop_id: '',
      image_url: null,
      spec: null,
      weight: null,
      cost_price: null,
      stock: null,
      stock_alert: null,
      is_active: true,
      created_at: NOW.toISOString(),
    });
  });
});

describe('normalizeOrderItem', () => {
  it.each([
    [{ quantity: 3, price: 2.5 }, 2.5, 7.5],
    [{ quantity: 3, unitPrice: 1.1 }, 1.1, 3.3],
    [{ quantity: 3, unitPrice: 0.125 }, 0.125, 0.38],
  ])('computes the subtotal from quantity and price, to the fen, when missing: %j', (answer, unitPrice, subtotal) => {
    const item = normalizeOrderItem(answer);
    expect(item.unit_price).toBe(unitPrice);
    expect(item.subtotal).toBe(subtotal);
  });

  it('keeps only its own fields', () => {
    const item = normalizeOrderItem({ id: 'i', productId: 'p', productName: 'Seed', extra: 1, costPrice: 0 });
    expect(item).toEqual({
      id: 'i',
      order_id: '',
      product_id: 'p',
      product_name: 'Seed',
      quantity: 0,
      unit_price: 0,
      cost_price: 0,
      subtotal: 0,
    });
  });
});

describe('user and customer times', () => {
  it('writes epoch milliseconds as ISO text', () => {
    expect(normalizeUser({ createdAt: 1714550400000 }).created_at).toBe('2024-05-01T08:00:00.000Z');
    expect(normalizeCustomer({ updatedAt: '1714550400000' }).updated_at).toBe('2024-05-01T08:00:00.000Z');
  });

  it('falls back to the snake_case time as sent, then now', () => {
    expect(normalizeCustomer({ created_at: '2020-01-01' }).created_at).toBe('2020-01-01');
    expect(normalizeUser({}).created_at).toBe(NOW.toISOString());
  });

  it.each([
    [{ createdAt: '2023-03-04T05:06:07.000Z' }, '2023-03-04T05:06:07.000Z'],
    [{ createdAt: 'yesterday' }, NOW.toISOString()],
    [{ createdAt: 'yesterday', created_at: '2020-01-01' }, '2020-01-01'],
    [{ createdAt: { at: 1 } }, NOW.toISOString()],
    [{ createdAt: 1e300 }, NOW.toISOString()],
    [{ created_at: 1714550400000 }, '2024-05-01T08:00:00.000Z'],
  ])('reads the time of %j as %s, never failing', (fields, expected) => {
    expect(normalizeUser(fields).created_at).toBe(expected);
    expect(normalizeCustomer(fields).created_at).toBe(expected);
  });
});

describe('normalizeUser', () => {
  it('keeps only its fields and takes the first non-empty name', () => {
    const user = normalizeUser({
      id: 'u',
      displayName: '',
      display_name: '老王',
      email: 'a@b',
      token: 'x',
      shopId: 's',
    });
    expect(user).toEqual({
      id: 'u',
      email: 'a@b',
      phone: '',
      name: '老王',
      shop_id: 's',
      created_at: NOW.toISOString(),
    });
  });
});

describe('normalizeCustomer', () => {
  it('drops empty optional fields and keeps tags only when they are a list', () => {
    const c = normalizeCustomer({
      id: 'c',
      name: '张三',
      phone: '',
      tags: 'vip',
      region: '本地',
      balance: 3,
    });
    expect(c.phone).toBeUndefined();
    expect('phone' in c).toBe(false);
    expect(c.tags).toEqual([]);
    expect(c).toMatchObject({ region: '本地', balance: 3, shop_id: '' });
  });
});

describe('read-only records', () => {
  it('fills a delivery task with its defaults', () => {
    expect(normalizeTask({ id: 't', orderIds: '["o1"]', completedAt: '5' })).toEqual({
      id: 't',
      task_number: '',
      shop_id: '',
      order_ids: '["o1"]',
      priority: 'normal',
      status: 'draft',
      created_at: NOW.getTime(),
      updated_at: NOW.getTime(),
      completed_at: 5,
      user_id: '',
    });
  });

  it('reads a stock record with an upper-cased operation', () => {
    const r = normalizeStockRecord({
      operationType: 'increment',
      quantity: '4',
      afterQuantity: 9,
      unitPrice: 0,
    });
    expect(r).toMatchObject({
      operation_type: 'INCREMENT',
      quantity: 4,
      before_quantity: 0,
      after_quantity: 9,
      unit_price: 0,
      voucher_images: [],
      timestamp: NOW.getTime(),
      reason: '',
    });
    expect('total_amount' in r).toBe(false);
    expect(normalizeStockRecord({}).operation_type).toBe('ADJUSTMENT');
  });

  it('reads the shop and its staff', () => {
    expect(normalizeShopInfo({ id: 9, name: 'Farm', inviteCode: 'X1' })).toEqual({
      id: 9,
      name: 'Farm',
      address: '',
      phone: '',
      description: '',
      invite_code: 'X1',
      province: '',
      city: '',
      county: '',
    });
    expect(normalizeStaffMember({ real_name: '李', name: 'li' })).toEqual({
      id: '',
      name: '李',
      phone: '',
      role: 'staff',
      status: 'active',
    });
  });
});
