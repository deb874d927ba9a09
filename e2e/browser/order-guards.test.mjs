// What the order pages do with records and input past what they can use:
// entries of the details document in a form this client cannot read, a page
// that throws while drawing, a return or a price past what is possible, and
// documents asked for while the order's lines are missing.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { billingForm, cachedRows, newestOrder, orderList, sampleShop, toastWith } from '../lib/orders.mjs';
import { navColumn, signedInClient } from '../lib/session.mjs';
import { eventually } from '../lib/wait.mjs';
import { openOrder } from './order-detail-client.mjs';

const shop = sampleShop();

const bigOrder = async () => (await shop.service.orders()).find((o) => o.details);
const orderRequests = async (method, path) =>
  (await shop.standin.control.requests()).filter((r) => r.method === method && r.path === `/api${path}`);

test('entries another till wrote in a form this client cannot read are left out, and written back unchanged', async (t) => {
  const orders = (await shop.service.orders()).filter((o) => !o.details && !['CANCELLED', 'RETURNED'].includes(o.status));
  const cases = [
    ['a batch that is null', { deliveryBatches: [null] }, '暂无配送批次记录'],
    ['an add-on whose items are an object', { restockRecords: [{ items: { a: 1 } }] }, '配送批次 (0)'],
    ['a return whose items hold null', { returnRecords: [{ items: [null] }] }, '退货记录 (1)'],
  ];
  // Written by another till before this one pulls.
  for (const [i, [, doc]] of cases.entries()) {
    await shop.service.changeOrder(orders[i].id, { details: JSON.stringify(doc) });
  }
  const { page } = await signedInClient(t);
  for (const [i, [what, doc, shown]] of cases.entries()) {
    const order = orders[i];
    await openOrder(page, order);
    await page.getByText(shown).waitFor();
    assert.equal(await navColumn(page).heading.isVisible(), true, what);
    // Nothing unreadable enters the amounts: the goods total is all there is.
    assert.equal(await page.getByText('加购金额').count(), 0, what);
    assert.equal(await page.getByText('退货金额').count(), 0, what);

    await page.getByRole('button', { name: '加购商品' }).click();
    await page.getByRole('button', { name: '增加尿素' }).click();
    await page.getByRole('button', { name: '确认加购 (1种)' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    const written = JSON.parse((await shop.service.order(order.id)).details);
    const [list] = Object.keys(doc);
    const carried = list === 'restockRecords' ? written[list].slice(0, -1) : written[list];
    assert.deepEqual(carried, doc[list], `${what}: written back unchanged`);
    assert.equal(written.restockRecords.at(-1).items[0].productName, '尿素', what);
  }
});

test('a page that throws while drawing shows the error face, and the navigation column stays', async (t) => {
  const client = await signedInClient(t);
  const { page } = client;
  // A fault that the order list meets while it draws its figures.
  await page.evaluate(() => {
    window.originalToLocaleString = Number.prototype.toLocaleString;
    Number.prototype.toLocaleString = () => {
      throw new Error('数字无法显示');
    };
  });
  await navColumn(page).entry('orders').click();
  await page.getByText('页面出错：数字无法显示').waitFor();
  assert.equal(await navColumn(page).heading.isVisible(), true);
  assert.ok(client.browser.consoleErrors.some((e) => e.startsWith('页面出错:')), client.browser.consoleErrors.join('\n'));

  await page.evaluate(() => {
    Number.prototype.toLocaleString = window.originalToLocaleString;
  });
  await page.getByRole('button', { name: '返回首页' }).click();
  await page.getByText('累计营业额').waitFor();
  // The column still leads to every page, the one that failed included.
  await navColumn(page).entry('orders').click();
  await page.getByRole('heading', { name: '订单管理' }).waitFor();
  assert.equal(await page.getByText(/^页面出错/).count(), 0);
});

test('a return offers of each line only what the earlier returns left', async (t) => {
  const { page } = await signedInClient(t);
  const order = await bigOrder();
  const [compound] = order.items;
  assert.deepEqual([compound.quantity, JSON.parse(order.details).returnRecords[0].items[0].quantity], [10, 1]);
  await openOrder(page, order);
  const more = page.getByRole('button', { name: `增加${compound.productName}` });
  const chosen = page.getByLabel(`${compound.productName}数量`);

  await page.getByRole('button', { name: '退货', exact: true }).click();
  for (let i = 0; i < 10; i += 1) if (!(await more.isDisabled())) await more.click();
  assert.equal(await chosen.innerText(), '9');
  assert.equal(await more.isDisabled(), true);
  await page.getByTestId('return-line').filter({ hasText: '已退 1' }).waitFor();
  await page.getByRole('button', { name: '确认退货' }).click();
  await toastWith(page, '退货操作成功').waitFor();

  await page.getByRole('button', { name: '退货', exact: true }).click();
  await page.getByTestId('return-line').filter({ hasText: '已退 10' }).waitFor();
  assert.equal(await more.isDisabled(), true);
  assert.equal(await page.getByRole('button', { name: `增加${order.items[1].productName}` }).isDisabled(), false);
  const returns = JSON.parse((await shop.service.order(order.id)).details).returnRecords;
  assert.deepEqual(returns.map((r) => r.items.map((i) => i.quantity)), [[1], [9]]);
});

test('a return from the cached list is checked against the returns the service holds, and refused past them', async (t) => {
  const { page, shell } = await signedInClient(t);
  // An order made here, so that its lines are in the cache, and all of it returned.
  await navColumn(page).entry('customers').click();
  await page.getByRole('list', { name: '客户列表' }).getByRole('button').filter({ hasText: '王建国' }).click();
  await page.getByRole('button', { name: '新建订单' }).click();
  const form = billingForm(page);
  await form.tile('尿素').click();
  await form.tile('尿素').click();
  await form.save.click();
  await page.getByText('金额汇总').waitFor();
  const created = await newestOrder(shop.service);
  await page.getByRole('button', { name: '退货', exact: true }).click();
  const more = page.getByRole('button', { name: '增加尿素' });
  await more.click();
  await more.click();
  await page.getByRole('button', { name: '确认退货' }).click();
  await toastWith(page, '退货操作成功').waitFor();
  await eventually(async () => (await cachedRows(shell, 'SELECT id FROM order_items WHERE order_id=?', [created.id])).length === 1,
    { what: 'the order’s lines in the cache' });

  // Started again while the service's order list does not answer: the order
  // and its lines come from the cache, which keeps no details document.
  await shop.standin.control.hold(['/orders']);
  t.after(() => shop.standin.control.release());
  await page.reload();
  const list = orderList(page);
  await list.open();
  await list.card(created.id).click();
  await page.getByText('金额汇总').waitFor();
  await page.getByRole('button', { name: '退货', exact: true }).click();
  // The page knows of no return, so the dialog offers the whole line again.
  await more.click();
  await more.click();
  await shop.standin.control.clearRequests();
  await page.getByRole('button', { name: '确认退货' }).click();
  await toastWith(page, '退货数量超过可退数量：尿素 还可退 0袋').waitFor();
  assert.equal(await page.getByRole('heading', { name: '选择退货商品' }).isVisible(), true, 'the dialog stays open');
  assert.deepEqual(await orderRequests('PUT', `/orders/${created.id}`), []);
  const returns = JSON.parse((await shop.service.order(created.id)).details).returnRecords;
  assert.deepEqual(returns.map((r) => r.items.map((i) => i.quantity)), [[2]]);
});

test('a price below 0 is refused and nothing is sent', async (t) => {
  const { page } = await signedInClient(t);
  await navColumn(page).entry('customers').click();
  await page.getByRole('list', { name: '客户列表' }).getByRole('button').filter({ hasText: '王建国' }).click();
  await page.getByRole('button', { name: '新建订单' }).click();
  const form = billingForm(page);
  await form.tile('尿素').click();
  await page.getByLabel('尿素 单价').fill('-5');
  await shop.standin.control.clearRequests();
  await form.save.click();
  await toastWith(page, '单价不能小于 0：尿素').waitFor();
  assert.deepEqual(await orderRequests('POST', '/orders'), []);
  assert.equal(await page.getByRole('heading', { name: '新建订单' }).isVisible(), true);
});

test('without the order’s lines, no document is printed or saved as an image', async (t) => {
  const { page } = await signedInClient(t);
  const order = await bigOrder();
  // The page's read of the lines fails; the cache holds none for this order.
  await shop.standin.control.failNext('GET', `/orders/${order.id}`, { status: 500, message: '读取失败' });
  await openOrder(page, order);
  await page.getByText('暂无商品明细').waitFor();
  await page.evaluate(() => {
    window.documentsMade = [];
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (node.nodeName === 'IFRAME' || node.style?.top === '-9999px' || node.download) window.documentsMade.push(node.nodeName);
        }
      }
    }).observe(document.body, { childList: true });
  });
  let downloads = 0;
  page.on('download', () => {
    downloads += 1;
  });

  await page.getByRole('button', { name: '打印', exact: true }).click();
  await page.getByRole('button', { name: '打印小票' }).click();
  await toastWith(page, '订单明细未加载，请刷新后重试').waitFor();
  await page.getByRole('button', { name: '存为图片' }).nth(1).click();
  await toastWith(page, '订单明细未加载，请刷新后重试').nth(1).waitFor();
  assert.equal(await page.getByText('选择操作').isVisible(), true, 'the dialog stays open');
  assert.deepEqual(await page.evaluate(() => window.documentsMade), []);
  assert.equal(downloads, 0);
});
