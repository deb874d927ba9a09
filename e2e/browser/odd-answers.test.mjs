// Answers with a field of the wrong kind never break the client: the field
// takes its default and the rest of the answer is used as it came.

import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';

import { orderList } from '../lib/orders.mjs';
import { openProductList, productCards } from '../lib/products.mjs';
import { OWNER, navColumn, signedInClient } from '../lib/session.mjs';
import { startStandin } from '../lib/standin.mjs';

let standin;

before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(() => standin.control.reset());

test('a user whose creation time comes as ISO text signs in', async (t) => {
  const { accessToken } = await standin.call('POST', '/auth/login', { body: { email: OWNER.email, password: OWNER.password } });
  const me = await standin.call('GET', '/auth/me', { token: accessToken });
  await standin.control.answer('GET /auth/me', 200, { ...me, createdAt: '2024-03-01T08:00:00.000Z' });
  const { page } = await signedInClient(t);
  await navColumn(page).heading.waitFor();
  await page.getByText(OWNER.name, { exact: true }).first().waitFor();
});

test('an order whose status is a number is listed as pending, and the pull keeps every other order', async (t) => {
  const orders = await standin.control.records('orders');
  const odd = orders.find((o) => o.status === 'PENDING');
  odd.status = 3;
  await standin.control.answer('GET /orders', 200, { orders });
  const { page } = await signedInClient(t);
  const list = orderList(page);
  await list.open();
  await list.card(odd.id).getByText('待处理').waitFor();
  // The pull went through (the sync line says so) and brought the other orders, the oldest among them.
  const oldest = orders.reduce((a, b) => (a.createdAt <= b.createdAt ? a : b));
  await list.search.fill(oldest.customerName);
  await list.card(oldest.id).getByText('已退货').waitFor();
});

test('a stock of words is shown as no stock, never as NaN', async (t) => {
  const products = await standin.control.records('products');
  const urea = products.find((p) => p.name === '尿素');
  urea.stock = 'abc';
  await standin.control.answer('GET /products', 200, { products });
  const { page } = await signedInClient(t);
  await openProductList(page);
  const card = productCards(page).filter({ hasText: '尿素' });
  await card.getByText(`库存 0${urea.unit}`).waitFor();
  assert.equal(await page.getByText(/NaN/).count(), 0);
  await navColumn(page).entry('inventory').click();
  await page.getByRole('heading', { name: '库存管理' }).waitFor();
  await page.getByRole('list', { name: '库存列表' }).locator('[data-product-id]', { hasText: '尿素' }).waitFor();
  assert.equal(await page.getByText(/NaN/).count(), 0);
});
