// The order pages as a user reaches them, for the browser tests: signed in,
// the lists pulled, and the order list or the billing form on screen.

import { after, before, beforeEach } from 'node:test';

import { orderUpdateBody } from './serviceBodies.mjs';
import { OWNER, navColumn } from './session.mjs';
import { startStandin } from './standin.mjs';

// The stand-in's API as the shop's owner calls it from another till: to read
// what the application sent, or to change the shop behind its back.
export function ownerApi(standin) {
  let token;
  const call = (method, path, body) => standin.call(method, path, { token, body });
  return {
    call,
    async signIn() {
      token = (await call('POST', '/auth/login', { email: OWNER.email, password: OWNER.password })).accessToken;
    },
    orders: async () => (await call('GET', '/orders')).orders,
    order: (id) => call('GET', `/orders/${id}`),
    // Changes an order as another till does: its whole body, as the service holds it, with the changes.
    changeOrder: async (id, changes) => call('PUT', `/orders/${id}`, orderUpdateBody(await call('GET', `/orders/${id}`), changes)),
    customers: async () => (await call('GET', '/customers')).customers,
    deleteOrder: (id) => call('DELETE', `/orders/${id}`),
  };
}

// One stand-in for a test file, reset before each test, with its API signed
// in as the shop's owner: `shop.standin`, `shop.service`.
export function sampleShop() {
  const shop = {};
  before(async () => {
    shop.standin = await startStandin();
    shop.service = ownerApi(shop.standin);
  });
  after(() => shop.standin?.stop());
  beforeEach(async () => {
    await shop.standin.control.reset();
    await shop.service.signIn();
  });
  return shop;
}

export const orderList = (page) => ({
  title: page.getByRole('heading', { name: '订单管理' }),
  card: (id) => page.locator(`[data-order-id="${id}"]`),
  cards: page.locator('[data-order-id]'),
  search: page.getByPlaceholder('搜索客户、备注...'),
  menuItem: (name) => page.getByRole('menuitem', { name }),
  bar: page.getByRole('toolbar', { name: '多选' }),
  chip: (group, name) => page.getByRole('group', { name: group }).getByRole('button', { name, exact: true }),
  async open() {
    await navColumn(page).entry('orders').click();
    await this.title.waitFor();
  },
  async firstCardId() {
    return page.locator('[data-order-id]').first().getAttribute('data-order-id');
  },
});

export const billingForm = (page) => ({
  search: page.getByPlaceholder('搜索商品名称或规格 (F2)...'),
  tile: (name) => page.locator('[data-product-id]').filter({ hasText: name }),
  paid: page.getByLabel('实收金额 (F4)'),
  date: page.getByLabel('期望日期'),
  notes: page.getByPlaceholder('添加订单备注...'),
  customer: page.getByLabel('客户', { exact: true }),
  line: (name) => page.locator('[data-cart-line]').filter({ hasText: name }),
  quantity: (name) => page.getByLabel(`${name} 数量`),
  save: page.getByRole('button', { name: /确认开单|保存修改|正在处理/ }),
});

export const toastWith = (page, text) => page.locator('[data-toast-type]').filter({ hasText: text });

// The order the shop made last, as the service holds it.
export async function newestOrder(service) {
  const orders = await service.orders();
  return orders.reduce((a, b) => (a.createdAt >= b.createdAt ? a : b));
}

export async function cachedRows(shell, query, values) {
  return shell.invoke('plugin:sql|select', { db: 'sqlite:sorv.db', query, values });
}
