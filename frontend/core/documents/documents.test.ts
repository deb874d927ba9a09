// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { Customer, Order, OrderItem, Product } from '../api/types';
import { buildDeliveryNoteHtml, buildSalesVoucherHtml, buildStatementHtml, orderPageUrl, type PrintData } from '.';
import { ORDER_PAGE_BASE_URL } from '../api/config';
import { headerFields, settlement } from './fields';

const EVIL = '<img src=x onerror=alert(1)>';

const ORDER = {
  id: '3f9a2c1b-77aa-4c1e-9d2f-0123456789ab',
  order_number: 'SO202605010001',
  customer_name: '订单上的名字',
  delivery_address: '寿光市洛城街道东关村',
  created_at: '2026-05-01T08:00:00',
  notes: 'order notes',
  status: 'shipping',
  payment_status: 'partial',
} as unknown as Order;

const CUSTOMER = { id: 'c1', name: '王建国', phone: '13900000011', address: '客户档案地址' } as Customer;
const SHOP_CUSTOMER = { ...CUSTOMER, shopName: '志强农资门市', shop_address: '昌乐县五图街道 8 号' } as Customer;

const line = (extra: Partial<OrderItem>): OrderItem =>
  ({ id: 'l', order_id: ORDER.id, product_id: 'p', product_name: '尿素', quantity: 1, unit_price: 0, subtotal: 0, ...extra }) as OrderItem;

const LINES = [
  line({ id: 'l1', product_id: 'p1', product_name: '复合肥', spec: '50kg', unit: '袋', quantity: 10, unit_price: 168, subtotal: 1680 }),
  line({ id: 'l2', product_id: 'gone', product_name: '尿素', unit: '袋', quantity: 5, unit_price: 115, subtotal: undefined as never }),
];
const PRODUCTS = [
  { id: 'p1', name: '复合肥', image_url: 'products/s/fert.png' },
  { id: 'p2', name: '尿素', image_url: 'https://img.example/urea.png' },
] as Product[];

function data(extra: Partial<PrintData> = {}): PrintData {
  return {
    order: ORDER,
    orderWithItems: { ...ORDER, notes: 'loaded notes', items: LINES },
    items: LINES,
    customer: CUSTOMER,
    allProducts: PRODUCTS,
    restockRecords: [{ id: 'r', orderId: ORDER.id, createdAt: 1, items: [{ orderItemId: 'p9', productName: '喷雾器', quantity: 2, unit: '个', price: 68 }] }],
    returnRecords: [{ id: 'x', createdAt: 2, items: [{ orderItemId: 'l2', productName: '尿素', quantity: 1, unit: '袋' }] }],
    restockAmount: 136,
    returnAmount: 115,
    total: 2255,
    paid: 1000,
    unpaid: 1276,
    shopName: '丰收农资店',
    useCustomerShopName: false,
    salespersonName: '张店长',
    ...extra,
  };
}

const BUILDERS = [
  ['销售凭证', buildSalesVoucherHtml],
  ['送货单', buildDeliveryNoteHtml],
  ['对账单', buildStatementHtml],
] as const;

const parse = (text: string) => new DOMParser().parseFromString(text, 'text/html');
// The text as a reader sees it: separate elements' texts apart.
function textOf(page: string): string {
  const walker = document.createTreeWalker(parse(page).body, NodeFilter.SHOW_TEXT);
  const parts: string[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) parts.push(node.textContent ?? '');
  return parts.join(' ').replace(/\s+/g, ' ');
}

describe('header fields', () => {
  it.each([
    ['switch off: the contact and the delivery address', {}, { customer: '王建国', address: '寿光市洛城街道东关村' }],
    ['switch on with a shop name and address: those', { useCustomerShopName: true, customer: SHOP_CUSTOMER },
      { customer: '志强农资门市', address: '昌乐县五图街道 8 号' }],
    ['switch on, the customer has neither: as with it off', { useCustomerShopName: true }, { customer: '王建国', address: '寿光市洛城街道东关村' }],
    ['switch off ignores a shop name', { customer: SHOP_CUSTOMER }, { customer: '王建国' }],
    ['no customer record: the order’s name, no phone', { customer: undefined }, { customer: '订单上的名字', phone: '—' }],
    ['no names at all', { customer: undefined, order: { ...ORDER, customer_name: '' } }, { customer: '—' }],
    ['no delivery address: the customer’s', { order: { ...ORDER, delivery_address: '' } }, { address: '客户档案地址' }],
    ['no address anywhere', { order: { ...ORDER, delivery_address: '' }, customer: { ...CUSTOMER, address: undefined } }, { address: '—' }],
    ['the loaded order’s notes first', {}, { notes: 'loaded notes' }],
    ['the order’s notes without a loaded order', { orderWithItems: null }, { notes: 'order notes' }],
    ['the shop’s name', {}, { shopName: '丰收农资店' }],
    ['before the shop profile answered: the default name', { shopName: '' }, { shopName: 'Sorv农资' }],
    ['the number', {}, { orderNumber: 'SO202605010001', date: '2026-05-01', salesperson: '张店长' }],
    ['without a number: the id’s first 8 in upper case', { order: { ...ORDER, order_number: undefined } }, { orderNumber: '3F9A2C1B' }],
    ['the camelCase number', { order: { ...ORDER, order_number: undefined, orderNumber: 'SO-CAMEL' } }, { orderNumber: 'SO-CAMEL' }],
  ])('%s', (_case, extra, want) => {
    expect(headerFields(data(extra as Partial<PrintData>))).toMatchObject(want);
  });
});

describe('settlement', () => {
  it.each([
    ['lines by subtotal, else price × quantity; plus add-ons, minus returns', {}, { original: 2255, restock: 136, returned: 115, grandTotal: 2276 }],
    ['no lines', { items: [] }, { original: 0, grandTotal: 21 }],
    ['figures that are not numbers count 0', { restockAmount: Number.NaN, returnAmount: undefined as never }, { restock: 0, returned: 0, grandTotal: 2255 }],
  ])('%s', (_case, extra, want) => {
    expect(settlement(data(extra))).toMatchObject(want);
  });
});

describe.each(BUILDERS)('%s', (title, build) => {
  it('is a whole page titled for its document with the header fields', async () => {
    const page = await build(data());
    expect(page.startsWith('<!DOCTYPE html>')).toBe(true);
    const doc = parse(page);
    expect(doc.title).toBe(title);
    const text = textOf(page);
    for (const field of ['丰收农资店', 'SO202605010001', '王建国', '13900000011', '寿光市洛城街道东关村', '2026-05-01', '打印时间：']) {
      expect(text).toContain(field);
    }
  });

  it('carries the QR code of the order’s public page', async () => {
    const text = await build(data());
    expect(text).toContain('扫码查看电子版');
    expect(parse(text).querySelector('.qr img')?.getAttribute('src')).toMatch(/^data:image\/png;base64,/);
  });

  it('prints typed text as text, never as markup', async () => {
    const evil = data({
      items: [line({ product_name: EVIL, spec: EVIL, unit: EVIL })],
      customer: { ...CUSTOMER, name: EVIL, phone: '"><script>x()</script>' },
      order: { ...ORDER, order_number: EVIL, delivery_address: EVIL, notes: EVIL },
      orderWithItems: null,
      restockRecords: [{ id: 'r', orderId: 'o', createdAt: 1, items: [{ orderItemId: 'p', productName: EVIL, quantity: 1, unit: EVIL, price: 1 }] }],
      returnRecords: [{ items: [{ productName: EVIL, quantity: 1, unit: EVIL }] }],
      shopName: EVIL,
      salespersonName: EVIL,
    });
    const page = await build(evil);
    const doc = parse(page);
    expect(doc.querySelectorAll('script')).toHaveLength(0);
    expect([...doc.querySelectorAll('img')].filter((img) => img.getAttribute('src') === 'x')).toHaveLength(0);
    expect(doc.body.textContent).toContain(EVIL);
    expect(page).toContain('&lt;img src=x onerror=alert(1)&gt;');
  });
});

describe('the documents’ own content', () => {
  it('the sales voucher: settlement box, pictures, add-on and return details, paid and due', async () => {
    const page = await buildSalesVoucherHtml(data());
    const text = textOf(page);
    for (const part of ['原单金额 ¥2255.00', '加购金额 ¥136.00', '退货金额 ¥115.00', '订单总合计 ¥2276.00',
      '加购明细', '喷雾器', '退货明细', '已付：¥1000.00', '待收：¥1276.00', '客户签字']) {
      expect(text).toContain(part);
    }
    const pictures = [...parse(page).querySelectorAll('img.pic')].map((img) => img.getAttribute('src'));
    // 复合肥 by its product id; 尿素's id is unknown, so by its name.
    expect(pictures).toEqual([expect.stringMatching(/\/minio\/cropvel-images\/products\/s\/fert\.png$/), 'https://img.example/urea.png']);
  });

  it('the sales voucher without add-ons, returns or anything due', async () => {
    const text = textOf(await buildSalesVoucherHtml(data({ restockRecords: [], returnRecords: [], unpaid: 0 })));
    expect(text).not.toContain('加购明细');
    expect(text).not.toContain('退货明细');
    expect(text).not.toContain('待收');
  });

  it.each([
    [1276, ['待收 ¥1276.00', '欠款：¥1276.00'], ['已结清']],
    [0, ['已结清'], ['欠款', '待收']],
    [-20, ['已结清'], ['欠款', '待收']],
  ])('the delivery note with %d due', async (unpaid, shown, hidden) => {
    const page = await buildDeliveryNoteHtml(data({ unpaid }));
    const text = textOf(page);
    for (const part of [...shown, '共 2 种商品', '复合肥', '× 10 袋']) expect(text).toContain(part);
    for (const part of hidden) expect(text).not.toContain(part);
    expect(text).not.toContain('¥168.00');
    expect(parse(page).querySelectorAll('.tile')).toHaveLength(2);
  });

  it.each([
    [{}, ['订单状态： 配送中', '付款状态： 部分付款', '加购金额 +¥136.00', '退货金额 -¥115.00', '订单总合计 ¥2276.00', '已付款： ¥1000.00', '待收款： ¥1276.00'], []],
    [{ restockAmount: 0, returnAmount: 0, unpaid: 0 }, ['订单总合计 ¥2255.00'], ['加购金额', '退货金额', '待收款']],
  ])('the statement %j', async (extra, shown, hidden) => {
    const text = textOf(await buildStatementHtml(data(extra)));
    for (const part of [...shown, '原单金额 ¥2255.00', '¥168.00']) expect(text).toContain(part);
    for (const part of hidden) expect(text).not.toContain(part);
  });

  it('the QR code opens the order’s page under the public base address', () => {
    expect(orderPageUrl('3f9a2c1b')).toBe(`${ORDER_PAGE_BASE_URL}/3f9a2c1b`);
    expect(orderPageUrl('a/b?c')).toBe(`${ORDER_PAGE_BASE_URL}/a%2Fb%3Fc`);
  });
});
