import { describe, expect, it } from 'vitest';
import type { Customer, Order } from '../../core/api/types';
import { createTextSearch } from '../../core/state/textSearch';
import { badgeStyle, ORDER_STATUS_STYLES, PAYMENT_STATUS_STYLES } from './orderStyles';
import { orderListHtml } from './printOrderList';
import { cardPaymentKey, filterOrders, orderFigures, ordersNewestFirst, searchTexts, type OrderFilter } from './shownOrders';
import { summarizeOrderItems } from './summarizeOrderItems';
import { PRINT_FONT_FAMILY } from '../../core/print/printFonts';

const order = (id: string, extra: Record<string, unknown> = {}) =>
  ({ id, customer_id: '', customer_name: '', notes: '', status: 'pending', payment_status: 'unpaid', ...extra }) as unknown as Order;
const items = (...list: Record<string, unknown>[]) => ({ items: list });

describe('summarizeOrderItems', () => {
  it.each<[string, Order[], { name: string; unit: string; qty: number }[]]>([
    [
      'one product over two orders adds up',
      [order('a', items({ product_name: '尿素', unit: '袋', quantity: 5 })), order('b', items({ product_name: '尿素', unit: '袋', quantity: 3 }))],
      [{ name: '尿素', unit: '袋', qty: 8 }],
    ],
    [
      'another unit of the same name joins the row, which keeps the first unit',
      [order('a', items({ product_name: '尿素', unit: '袋', quantity: 5 }, { product_name: '尿素', unit: '公斤', quantity: 2 }))],
      [{ name: '尿素', unit: '袋', qty: 7 }],
    ],
    [
      'rows in the order names are first met; the service’s camelCase items count too',
      [order('a', items({ productName: '种子', unit: '袋', quantity: 1 }, { product_name: '农药', quantity: 2 })), order('b', items({ product_name: '种子', quantity: 4 }))],
      [
        { name: '种子', unit: '袋', qty: 5 },
        { name: '农药', unit: '', qty: 2 },
      ],
    ],
    [
      'the snake_case name wins over the camelCase one',
      [order('a', items({ product_name: '尿素', productName: 'Urea', quantity: 1 }))],
      [{ name: '尿素', unit: '', qty: 1 }],
    ],
    [
      'items without a name are skipped; a quantity that is no number adds 0',
      [order('a', items({ quantity: 9 }, { product_name: '', quantity: 9 }, { product_name: '地膜', quantity: 'x' }))],
      [{ name: '地膜', unit: '', qty: 0 }],
    ],
    ['orders without items (read from the cache) give no rows', [order('a'), order('b', { items: null })], []],
  ])('%s', (_case, orders, rows) => {
    expect(summarizeOrderItems(orders)).toEqual(rows);
  });
});

describe('shown orders', () => {
  const customers = new Map([['c1', '王建国']]);
  const nameOf = (id: string) => customers.get(id);
  const ORDERS = [
    order('o1', { customer_id: 'c1', customer_name: '旧名', created_at: '2026-01-01T10:00:00Z' }),
    order('o2', { customer_name: '李秀英', notes: '送到大棚', created_at: '2026-01-03T10:00:00Z', status: 'processing' }),
    order('o3', { customer_name: 'Zhao', status: 'delivered', payment_status: 'paid', created_at: '2026-01-02T10:00:00Z' }),
    order('o4', { customer_name: undefined, notes: undefined, created_at: undefined, status: 'cancelled' }),
  ];
  const all: OrderFilter = { search: '', status: 'all', payment: 'all' };

  it.each<[string, Partial<OrderFilter>, string[]]>([
    ['no search, both rows on 全部: every order, newest first, one without a time last', {}, ['o2', 'o3', 'o1', 'o4']],
    ['the customer’s name from the customer list', { search: '王建' }, ['o1']],
    ['the order’s own customer name', { search: '旧名' }, ['o1']],
    ['the notes', { search: '大棚' }, ['o2']],
    ['case-sensitive', { search: 'zhao' }, []],
    ['"processing" has no chip of its own', { status: 'pending' }, ['o1']],
    ['a status chip', { status: 'delivered' }, ['o3']],
    ['a payment chip reads the stored status', { payment: 'unpaid' }, ['o2', 'o1', 'o4']],
    ['both chips and a search together', { status: 'delivered', payment: 'paid', search: 'Zh' }, ['o3']],
  ])('%s', (_case, filter, shown) => {
    expect(filterOrders(ordersNewestFirst(ORDERS), nameOf, { ...all, ...filter }).map((o) => o.id)).toEqual(shown);
  });

  it('a search that remembers its last answer answers as a fresh one, typed on, taken back or changed', () => {
    const texts = searchTexts(ORDERS, nameOf);
    const search = createTextSearch(texts);
    const fresh = (q: string) => createTextSearch(texts)(q);
    for (const q of ['王', '王建', '王建国', '王建', '', '李', '李秀英', '送到', '大棚', '送到大棚', '到大', '旧名\n', '']) {
      expect([q, search(q)]).toEqual([q, fresh(q)]);
    }
  });

  it('sorts once per list', () => {
    expect(ordersNewestFirst(ORDERS)).toBe(ordersNewestFirst(ORDERS));
  });
});

describe('figures', () => {
  it.each<[string, Order[], { total: number; outstanding: number }]>([
    [
      'what is owed leaves out orders marked paid',
      [order('a', { total_amount: 100, paid_amount: 100, payment_status: 'paid' }), order('b', { total_amount: 100, paid_amount: 40, payment_status: 'partial' })],
      { total: 200, outstanding: 60 },
    ],
    [
      'an order paid in full but stored unpaid still counts, with 0',
      [order('a', { total_amount: 50, paid_amount: 50, payment_status: 'unpaid' })],
      { total: 50, outstanding: 0 },
    ],
    [
      'added in fen: 0.1 and 0.2 owed in full, then paid to the fen',
      [order('a', { total_amount: 0.1, paid_amount: 0 }), order('b', { total_amount: 0.2, paid_amount: 0 }),
        order('c', { total_amount: 3.3, paid_amount: 1.1 * 3, payment_status: 'partial' })],
      { total: 3.6, outstanding: 0.3 },
    ],
    ['missing amounts count as 0', [order('a', { total_amount: undefined }), order('b', { total_amount: 'x', paid_amount: null })], { total: 0, outstanding: 0 }],
    ['no orders', [], { total: 0, outstanding: 0 }],
  ])('%s', (_case, orders, figures) => {
    expect(orderFigures(orders)).toEqual(figures);
  });

  it('follows an order that was paid since the last figures', () => {
    const owing = order('a', { total_amount: 80, paid_amount: 0, payment_status: 'unpaid' });
    expect(orderFigures([owing])).toEqual({ total: 80, outstanding: 80 });
    const paid: Order = { ...owing, paid_amount: 80, payment_status: 'paid' };
    expect(orderFigures([paid])).toEqual({ total: 80, outstanding: 0 });
    expect(orderFigures([owing, paid])).toEqual({ total: 160, outstanding: 80 });
  });
});

describe('card payment badge', () => {
  it.each([
    ['paid in full reads paid whatever is stored', { total_amount: 100, paid_amount: 100, payment_status: 'unpaid' }, 'paid'],
    ['overpaid', { total_amount: 100, paid_amount: 120, payment_status: 'partial' }, 'paid'],
    ['paid to the fen of a total that drifted', { total_amount: 0.1 + 0.2, paid_amount: 0.3, payment_status: 'partial' }, 'paid'],
    ['something paid', { total_amount: 100, paid_amount: 1, payment_status: 'paid' }, 'partial'],
    ['nothing paid: the stored status', { total_amount: 100, paid_amount: 0, payment_status: 'paid' }, 'paid'],
    ['a free order: the stored status', { total_amount: 0, paid_amount: 0, payment_status: 'unpaid' }, 'unpaid'],
    ['no amounts and no status', { total_amount: undefined, paid_amount: undefined, payment_status: undefined }, 'unpaid'],
  ])('%s', (_case, amounts, key) => {
    expect(cardPaymentKey(amounts as never)).toBe(key);
  });

  it('shows an unknown value as itself, in grey', () => {
    expect(badgeStyle(ORDER_STATUS_STYLES, 'PENDING')).toEqual({ label: 'PENDING', bg: 'bg-slate-100', text: 'text-slate-500' });
    expect(badgeStyle(PAYMENT_STATUS_STYLES, 'partial').label).toBe('部分付款');
    expect(badgeStyle(ORDER_STATUS_STYLES, 'constructor').label).toBe('constructor');
  });
});

describe('printed order list', () => {
  const customers = [{ id: 'c1', name: '王建国' }] as Customer[];
  const html = orderListHtml(
    [
      order('3f2a9c10-aaaa', { order_number: 'SO-1', customer_id: 'c1', customer_name: '旧名', created_at: '2026-01-02T10:00:00', status: 'shipping', payment_status: 'partial', total_amount: 99.5, paid_amount: 40 }),
      order('bbbbbbbb-cccc', { customer_name: '<b>李</b> & "子"', status: 'weird', total_amount: 0.25 }),
      order('dddddddd-eeee', {}),
    ],
    customers,
  );
  const rows = [...html.matchAll(/<tr>(.*?)<\/tr>/g)].map((m) => [...m[1].matchAll(/<t[dh][^>]*>(.*?)<\/t[dh]>/g)].map((c) => c[1]));

  it('is a titled UTF-8 page with the count in its heading', () => {
    expect(html).toMatch(/^<!DOCTYPE html>/);
    expect(html).toContain('<meta charset="UTF-8">');
    expect(html).toContain('<title>订单列表</title>');
    expect(html).toContain('<h2>订单列表（共 3 条）</h2>');
  });

  it('has one row per order in the given order, the id (not the number) and escaped values', () => {
    expect(rows).toEqual([
      ['客户', '订单号', '日期', '状态', '付款', '总额', '已付'],
      ['王建国', '3F2A9C10', '2026-01-02', '配送中', '部分付款', '¥99.50', '¥40.00'],
      ['&lt;b&gt;李&lt;/b&gt; &amp; &quot;子&quot;', 'BBBBBBBB', '—', 'weird', '未付款', '¥0.25', '¥0.00'],
      ['未知', 'DDDDDDDD', '—', '待处理', '未付款', '¥0.00', '¥0.00'],
      ['合计', '¥99.75', ''],
    ]);
    expect(html).toContain('<td colspan="5">合计</td>');
  });

  it('sets the print style', () => {
    for (const rule of [`font-family: ${PRINT_FONT_FAMILY}`, 'padding: 20px', 'border-collapse: collapse', 'border: 1px solid #ddd', 'padding: 6px 10px', 'font-size: 12px', 'background: #f5f5f5', 'background: #f0fdf4', 'text-align: right']) {
      expect(html).toContain(rule);
    }
  });
});
