import { describe, expect, it } from 'vitest';
import type { Customer, Order, Product } from '../../core/api/types';
import { addProduct, cartOfItems, setQuantity, setUnitPrice, typedQuantity, type CartLine } from './cart';
import { gridProducts } from './gridProducts';
import { buildCreateBody } from './orderCreateBody';
import { buildEditBody, editedEntry } from './orderEditBody';
import type { OrderFormValues } from './orderForm';
import { paymentStatusFor } from './paymentRule';

const product = (id: string, extra: Partial<Product> = {}) =>
  ({ id, name: `商品${id}`, spec: '50kg', unit: '袋', sell_price: 10, cost_price: 8, is_active: true, ...extra }) as Product;
const line = (productId: string, extra: Partial<CartLine> = {}): CartLine => ({
  productId,
  productName: `商品${productId}`,
  spec: '50kg',
  unit: '袋',
  quantity: 1,
  unitPrice: 10,
  costPrice: 8,
  subtotal: 10,
  ...extra,
});
const form = (extra: Partial<OrderFormValues> = {}): OrderFormValues => ({
  customerId: 'c1',
  cart: [line('p1')],
  notes: '',
  paidText: '',
  expectedDate: '',
  ...extra,
});
const WANG = { id: 'c1', name: '王建国' } as Customer;

describe('payment rule', () => {
  it.each([
    [100, 0, 'unpaid'],
    [100, 40, 'partial'],
    [100, 99.99, 'partial'],
    [100, 100, 'paid'],
    [100, 120, 'paid'],
    [0, 0, 'paid'],
    [0, 5, 'paid'],
    [100, -5, 'unpaid'],
  ])('total %d, paid %d: %s', (total, paid, status) => {
    expect(paymentStatusFor(total, paid)).toBe(status);
  });
});

describe('cart', () => {
  it('a second click on a tile makes one line of 2 at twice the price', () => {
    const cart = addProduct(addProduct([], product('p1', { sell_price: 12.5 })), product('p1', { sell_price: 12.5 }));
    expect(cart).toEqual([line('p1', { quantity: 2, unitPrice: 12.5, subtotal: 25 })]);
  });

  it('a product without prices, package size or unit gives a line at 0 without them', () => {
    const bare = { id: 'p9', name: '散装', is_active: true, sell_price: null, cost_price: null } as unknown as Product;
    expect(addProduct([], bare)).toEqual([
      { productId: 'p9', productName: '散装', quantity: 1, unitPrice: 0, costPrice: 0, subtotal: 0 },
    ]);
  });

  it.each([
    ['the minus button on 1', 0, []],
    ['a typed 0', typedQuantity('0'), []],
    ['a cleared field', typedQuantity(''), []],
    ['a typed 2.7', typedQuantity('2.7'), [line('p1', { quantity: 2, subtotal: 20 })]],
    ['a typed -3', typedQuantity('-3'), []],
    ['text that is no number', typedQuantity('abc'), []],
  ])('setQuantity with %s', (_case, q, cart) => {
    expect(setQuantity([line('p1')], 'p1', q)).toEqual(cart);
  });

  it('a new price recomputes the subtotal; a cleared price is 0', () => {
    const cart = [line('p1', { quantity: 3, subtotal: 30 }), line('p2')];
    expect(setUnitPrice(cart, 'p1', 2.5)[0]).toMatchObject({ unitPrice: 2.5, subtotal: 7.5 });
    expect(setUnitPrice(cart, 'p1', 0)[0]).toMatchObject({ unitPrice: 0, subtotal: 0 });
    expect(setUnitPrice(cart, 'p1', 0)[1]).toBe(cart[1]);
  });

  it('an edited order’s items become lines that keep their ids and subtotals', () => {
    const items = [
      { id: 'i1', order_id: 'o', product_id: 'p1', product_name: '尿素', unit: '袋', quantity: 2.5, unit_price: 4, subtotal: 9 },
      { id: 'i2', order_id: 'o', product_id: 'p2', product_name: '种子', quantity: 3, unit_price: 2 },
    ] as never;
    expect(cartOfItems(items)).toEqual([
      { id: 'i1', productId: 'p1', productName: '尿素', spec: undefined, unit: '袋', quantity: 2.5, unitPrice: 4, costPrice: 0, subtotal: 9 },
      { id: 'i2', productId: 'p2', productName: '种子', spec: undefined, unit: undefined, quantity: 3, unitPrice: 2, costPrice: 0, subtotal: 6 },
    ]);
  });
});

describe('product grid', () => {
  const many = Array.from({ length: 30 }, (_, i) => product(String(i + 1), { is_active: i % 5 !== 0 }));

  it.each([
    ['no search: the first 20 active products in list order', '', 20, '2'],
    ['a name part, inactive matches left out', '商品1', 8, '10'],
    ['a package-size part', '50kg', 20, '2'],
    ['case-sensitive', 'kG', 0, undefined],
    ['not trimmed', ' 商品', 0, undefined],
  ])('%s', (_case, search, count, first) => {
    const shown = gridProducts(many, search);
    expect(shown).toHaveLength(count);
    expect(shown[0]?.id).toBe(first);
    expect(shown.every((p) => p.is_active)).toBe(true);
  });

  it('a name in capitals is not found by a lower-case search', () => {
    expect(gridProducts([product('p', { name: 'NPK 复合肥' })], 'npk')).toEqual([]);
  });
});

describe('create body', () => {
  it('sends the keys in order, statuses in lower case', () => {
    const body = buildCreateBody(
      form({ cart: [line('p1', { quantity: 2, subtotal: 20 })], paidText: '5', notes: '送到门口', expectedDate: '2026-03-01' }),
      WANG,
    );
    expect(JSON.stringify(body)).toBe(
      JSON.stringify({
        customer_id: 'c1',
        customer_name: '王建国',
        status: 'pending',
        payment_status: 'partial',
        total_amount: 20,
        paid_amount: 5,
        notes: '送到门口',
        delivery_date: '2026-03-01',
        items: [
          { product_id: 'p1', product_name: '商品p1', spec: '50kg', unit: '袋', quantity: 2, unit_price: 10, cost_price: 8, subtotal: 20 },
        ],
      }),
    );
  });

  it('leaves out empty notes, no date, an unknown customer’s name, and a line’s missing package size and unit; a free cart is paid', () => {
    const bare: CartLine = { productId: 'p9', productName: '散装', quantity: 1, unitPrice: 0, costPrice: 0, subtotal: 0 };
    const free = line('p2', { spec: null, unitPrice: 0, subtotal: 0 });
    const body = buildCreateBody(form({ customerId: 'gone', cart: [bare, free] }), undefined);
    expect(Object.keys(body)).toEqual(['customer_id', 'status', 'payment_status', 'total_amount', 'paid_amount', 'items']);
    expect(body.payment_status).toBe('paid');
    expect(Object.keys(body.items[0])).toEqual(['product_id', 'product_name', 'quantity', 'unit_price', 'cost_price', 'subtotal']);
    expect(body.items[1].spec).toBeNull();
  });
});

describe('edit body', () => {
  const EDITED = {
    id: 'o1',
    order_number: 'SO-7',
    customer_id: 'c0',
    customer_name: '旧客户',
    status: 'confirmed',
    shop_id: 's1',
    created_at: '2026-01-02T03:04:05.000Z',
    details: { deliveryBatches: [] },
  } as unknown as Order;
  const ids = ['new-1', 'new-2'];
  const build = (edited: Partial<Order>, values: Partial<OrderFormValues>, customer: Customer | undefined) => {
    const fresh = [...ids];
    return buildEditBody({ ...EDITED, ...edited } as Order, form(values), customer, {
      newId: () => fresh.shift()!,
      now: new Date('2026-02-01T00:00:00.000Z'),
    });
  };

  it('sends every key, in order', () => {
    const body = build(
      {},
      {
        cart: [line('p1', { id: 'i1', quantity: 2, subtotal: 20 }), line('p2', { unit: undefined })],
        paidText: '30',
        notes: '改过',
        expectedDate: '2026-03-01',
      },
      WANG,
    );
    expect(Object.entries(body)).toEqual([
      ['id', 'o1'],
      ['orderNumber', 'SO-7'],
      ['customerId', 'c1'],
      ['customerName', '王建国'],
      ['totalAmount', 30],
      ['paidAmount', 30],
      ['paymentStatus', 'PAID'],
      ['status', 'CONFIRMED'],
      ['notes', '改过'],
      ['deliveryDate', '2026-03-01'],
      ['orderDate', '2026-01-02T03:04:05.000Z'],
      ['shopId', 's1'],
      ['details', '{"deliveryBatches":[]}'],
      [
        'items',
        [
          { id: 'i1', productId: 'p1', productName: '商品p1', unit: '袋', quantity: 2, price: 10 },
          { id: 'new-1', productId: 'p2', productName: '商品p2', unit: '', quantity: 1, price: 10 },
        ],
      ],
    ]);
    for (const item of body.items) expect(Object.keys(item)).toEqual(['id', 'productId', 'productName', 'unit', 'quantity', 'price']);
  });

  it.each<[string, Partial<Order>, Partial<OrderFormValues>, Customer | undefined, Partial<Record<string, unknown>>]>([
    ['the order number under the service’s key', { order_number: undefined, orderNumber: 'SO-8' }, {}, WANG, { orderNumber: 'SO-8' }],
    ['no order number: the id', { order_number: undefined }, {}, WANG, { orderNumber: 'o1' }],
    ['a customer not in the list: the order’s name', {}, {}, undefined, { customerName: '旧客户' }],
    ['neither: empty text', { customer_name: '' }, {}, undefined, { customerName: '' }],
    ['no status: PENDING', { status: undefined }, {}, WANG, { status: 'PENDING' }],
    ['nothing paid', {}, { paidText: '' }, WANG, { paidAmount: 0, paymentStatus: 'UNPAID' }],
    ['part paid', {}, { paidText: '4' }, WANG, { paymentStatus: 'PARTIAL' }],
    ['empty notes are sent as empty text', {}, { notes: '' }, WANG, { notes: '' }],
    ['a cleared date is sent as null', {}, { expectedDate: '' }, WANG, { deliveryDate: null }],
    ['an order date in milliseconds: ISO text', { created_at: Date.UTC(2026, 0, 5) as never }, {}, WANG, { orderDate: '2026-01-05T00:00:00.000Z' }],
    ['the service’s own order date first', { orderDate: 'D1', order_date: 'D2' }, {}, WANG, { orderDate: 'D1' }],
    ['then order_date', { order_date: 'D2' }, {}, WANG, { orderDate: 'D2' }],
    ['no date at all: now', { created_at: undefined as never }, {}, WANG, { orderDate: '2026-02-01T00:00:00.000Z' }],
    ['a long date text is cut to 50', { created_at: 'x'.repeat(60) }, {}, WANG, { orderDate: 'x'.repeat(50) }],
    ['the shop under the service’s key', { shop_id: '', shopId: 's2' }, {}, WANG, { shopId: 's2' }],
    ['no shop: null', { shop_id: '' }, {}, WANG, { shopId: null }],
    ['details as text stay text', { details: '{"a":1}' }, {}, WANG, { details: '{"a":1}' }],
    ['no details: null', { details: null }, {}, WANG, { details: null }],
  ])('%s', (_case, edited, values, customer, expected) => {
    expect(build(edited, values, customer)).toMatchObject(expected);
  });

  it('a quantity or price that is no number goes out as 0', () => {
    const body = build({}, { cart: [line('p1', { id: 'i1', quantity: NaN, unitPrice: NaN })] }, WANG);
    expect(body.items[0]).toMatchObject({ quantity: 0, price: 0 });
  });

  it('new lines get random version 4 UUIDs', () => {
    const body = buildEditBody(EDITED, form({ cart: [line('p1'), line('p2')] }), WANG);
    const [a, b] = body.items.map((i) => i.id);
    expect(a).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(b).not.toBe(a);
  });
});

describe('list entry after an edit', () => {
  const listed = { id: 'o1', status: 'processing', customer_name: '旧客户', delivery_date: '2026-01-09', notes: 'x', created_at: 'T' } as Order;

  it('takes the answer’s keys, then the form’s customer, amounts, notes and date', () => {
    const answer = { id: 'o1', status: 'PROCESSING', deliveryDate: '2026-03-01', updatedAt: 'U' };
    const entry = editedEntry(listed, answer, form({ paidText: '10', expectedDate: '2026-03-01' }), WANG);
    expect(entry).toEqual({
      ...listed,
      ...answer,
      status: 'processing',
      customer_id: 'c1',
      customer_name: '王建国',
      total_amount: 10,
      paid_amount: 10,
      payment_status: 'paid',
      notes: '',
      delivery_date: '2026-03-01',
    });
  });

  it.each([
    ['an empty answer keeps the status', {}, 'processing'],
    ['a status the answer carries is read as the service’s statuses are', { status: 'SHIPPED' }, 'shipping'],
    ['a status that is no text is ignored', { status: 3 }, 'processing'],
  ])('%s', (_case, answer, status) => {
    const entry = editedEntry(listed, answer, form(), undefined);
    expect(entry.status).toBe(status);
    expect(entry).toMatchObject({ customer_name: '旧客户', delivery_date: null, created_at: 'T' });
  });
});
