// The order list against the real shell and the stand-in: figures and filters,
// deletion through the menu and its question, multi-selection by a long press,
// the product summary and the printed list.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { WINDOW } from '../lib/browser.mjs';
import { cachedRows, orderList, sampleShop, toastWith } from '../lib/orders.mjs';
import { signedInClient } from '../lib/session.mjs';
import { eventually } from '../lib/wait.mjs';

const shop = sampleShop();

const wholeYuan = (n) => `¥${Math.round(n).toLocaleString('zh-CN')}`;
const sampleOrder = async (customerName, status) =>
  (await shop.service.orders()).find((o) => o.customerName === customerName && o.status === status);

// Holds the pointer down on the card until the long press has selected it,
// then lets go.
async function longPress(page, card) {
  await card.scrollIntoViewIfNeeded();
  const box = await card.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await card.and(page.locator('[aria-pressed="true"]')).waitFor();
  await page.mouse.up();
}

test('the figures add up the shown orders, and search and chips narrow them', async (t) => {
  const { page } = await signedInClient(t);
  const list = orderList(page);
  await list.open();
  const orders = await shop.service.orders();
  const total = orders.reduce((s, o) => s + o.totalAmount, 0);
  const owed = orders.filter((o) => o.paymentStatus !== 'PAID').reduce((s, o) => s + o.totalAmount - o.paidAmount, 0);
  await page.getByText(`ORDER MANAGEMENT · ${orders.length} 笔订单`).waitFor();
  await page.getByText(wholeYuan(total), { exact: true }).waitFor();
  await page.getByText(wholeYuan(owed), { exact: true }).waitFor();
  // Only the cards in sight (and a few beyond) are drawn; they are the newest.
  const drawn = await list.cards.evaluateAll((cards) => cards.map((c) => c.dataset.orderId));
  const newestFirst = [...orders].sort((a, b) => (a.createdAt < b.createdAt ? 1 : -1)).map((o) => o.id);
  assert.ok(drawn.length >= 4, `${drawn.length} cards drawn`);
  assert.deepEqual(drawn, newestFirst.slice(0, drawn.length));

  await list.search.fill('李秀英');
  await page.getByText('ORDER MANAGEMENT · 2 笔订单').waitFor();
  await list.chip('订单状态', '已取消').click();
  await page.getByText('ORDER MANAGEMENT · 1 笔订单').waitFor();
  await list.chip('付款状态', '已付款').click();
  await page.getByText('暂无订单数据').waitFor();
});

test('deleting asks with the customer’s name; "取消" sends nothing, "确定" deletes on the service only', async (t) => {
  const { page, shell } = await signedInClient(t);
  const order = await sampleOrder('陈志强', 'CONFIRMED');
  const list = orderList(page);
  await list.open();
  const asked = [];
  let answer = 'dismiss';
  page.on('dialog', (dialog) => {
    asked.push(dialog.message());
    void dialog[answer]();
  });
  await shop.standin.control.clearRequests();

  await list.card(order.id).click({ button: 'right' });
  await list.menuItem('删除订单').click();
  await eventually(() => asked.length === 1, { what: 'the question' });
  await list.card(order.id).waitFor();
  assert.equal(await list.menuItem('删除订单').count(), 0, 'the menu closed');

  answer = 'accept';
  await list.card(order.id).click({ button: 'right' });
  await list.menuItem('删除订单').click();
  await toastWith(page, '订单已删除').waitFor();
  await list.card(order.id).waitFor({ state: 'detached' });

  assert.deepEqual(asked, ['确定删除订单？客户：陈志强', '确定删除订单？客户：陈志强']);
  const deletes = (await shop.standin.control.requests()).filter((r) => r.method === 'DELETE');
  assert.deepEqual(deletes.map((r) => r.path), [`/api/orders/${order.id}`]);
  assert.deepEqual(await shop.service.order(order.id), { message: '订单不存在' });
  // The cache keeps the row until a pull replaces the list.
  assert.equal((await cachedRows(shell, 'SELECT id FROM orders WHERE id=?', [order.id])).length, 1);
});

test('a failed deletion says why and keeps the order', async (t) => {
  const { page } = await signedInClient(t);
  const order = await sampleOrder('孙丽', 'COMPLETED');
  const list = orderList(page);
  await list.open();
  page.on('dialog', (dialog) => void dialog.accept());
  await shop.standin.control.failNext('DELETE', `/orders/${order.id}`, { status: 409, message: '订单已开票' });
  await list.card(order.id).click({ button: 'right' });
  await list.menuItem('删除订单').click();
  await toastWith(page, '删除失败：订单已开票').waitFor();
  await list.card(order.id).waitFor();
});

test('the menu opened in the bottom right corner stays inside the window', async (t) => {
  const { page } = await signedInClient(t);
  const list = orderList(page);
  await list.open();
  await list.cards.first().evaluate((card, { x, y }) => {
    card.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: x, clientY: y }));
  }, { x: WINDOW.width - 5, y: WINDOW.height - 5 });
  const menu = page.getByRole('menu');
  const box = await menu.boundingBox();
  assert.equal(Math.round(box.x), WINDOW.width - 200);
  assert.equal(Math.round(box.y), WINDOW.height - (4 * 44 + 16));
  assert.ok(box.y + box.height <= WINDOW.height && box.x + box.width <= WINDOW.width);
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });
});

test('a long press selects its order, and the release does not take it back', async (t) => {
  const { page } = await signedInClient(t);
  const list = orderList(page);
  await list.open();
  const [first, second] = await list.cards.evaluateAll((cards) => cards.slice(0, 2).map((c) => c.dataset.orderId));

  // A short press opens the order.
  await list.card(first).click();
  await page.getByRole('heading', { name: '订单详情' }).waitFor();
  await list.open();

  await longPress(page, list.card(first));
  await list.bar.getByText('已选 1 条').waitFor();
  assert.equal(await list.card(first).getAttribute('aria-pressed'), 'true');
  await list.card(second).click();
  await list.bar.getByText('已选 2 条').waitFor();
  await list.card(first).click();
  await list.bar.getByText('已选 1 条').waitFor();
  assert.equal(await list.card(first).getAttribute('aria-pressed'), 'false');

  await list.bar.getByRole('button', { name: '退出多选' }).click();
  await list.bar.waitFor({ state: 'detached' });
  assert.equal(await list.card(second).getAttribute('aria-pressed'), null);
});

test('the summary adds the selected shown orders’ products by name', async (t) => {
  const { page } = await signedInClient(t);
  const shipping = await sampleOrder('王建国', 'SHIPPED');
  const processing = await sampleOrder('周海涛', 'PROCESSING');
  const list = orderList(page);
  await list.open();

  await longPress(page, list.card(shipping.id));
  await list.card(processing.id).click();
  await list.bar.getByRole('button', { name: '汇总商品' }).click();
  const dialog = page.getByRole('dialog', { name: '商品汇总' });
  await dialog.getByText('已选 2 笔订单的商品合计').waitFor();
  const rows = await dialog.locator('li').evaluateAll((items) => items.map((li) => li.innerText.replace(/\s+/g, ' ')));
  // In list order, newest first: the processing order's products come first.
  assert.deepEqual(rows, ['复合肥 15-15-15 40 袋', '农用地膜 4 卷', '尿素 5 袋']);
  await page.mouse.click(10, 10);
  await dialog.waitFor({ state: 'detached' });

  // "全选" then a narrower chip: the bar counts every selected order, the actions only the shown ones.
  await list.bar.getByRole('button', { name: '全选' }).click();
  await list.bar.getByText('已选 8 条').waitFor();
  await list.chip('订单状态', '待处理').click();
  await list.bar.getByText('已选 8 条').waitFor();
  await list.bar.getByRole('button', { name: '汇总商品' }).click();
  await dialog.getByText('已选 1 笔订单的商品合计').waitFor();
  await dialog.getByRole('button', { name: '关闭' }).click();

  await list.chip('订单状态', '已取消').click();
  await list.bar.getByRole('button', { name: '全选' }).click();
  await list.chip('订单状态', '已确认').click();
  await list.bar.getByRole('button', { name: '批量打印' }).click();
  await toastWith(page, '请先选择订单').waitFor();
});

test('the selection prints as one table from a hidden frame that goes 2 s later', async (t) => {
  const { page } = await signedInClient(t);
  const list = orderList(page);
  await list.open();
  const [first, second] = await list.cards.evaluateAll((cards) => cards.slice(0, 2).map((c) => c.dataset.orderId));
  await longPress(page, list.card(first));
  await list.card(second).click();

  const framed = page.waitForFunction(() => {
    const frame = document.querySelector('iframe');
    const doc = frame?.contentDocument;
    return doc?.title === '订单列表' && {
      hidden: getComputedStyle(frame).visibility === 'hidden',
      heading: doc.querySelector('h2').textContent,
      rows: [...doc.querySelectorAll('tbody tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
      footer: [...doc.querySelectorAll('tfoot td')].map((c) => c.textContent),
    };
  });
  await list.bar.getByRole('button', { name: '批量打印' }).click();
  const printed = await (await framed).jsonValue();
  const byId = new Map((await shop.service.orders()).map((o) => [o.id, o]));
  const [a, b] = [byId.get(first), byId.get(second)];
  assert.equal(printed.hidden, true);
  assert.equal(printed.heading, '订单列表（共 2 条）');
  assert.deepEqual(printed.rows.map((r) => [r[0], r[1], r[5]]), [
    [a.customerName, a.id.slice(0, 8).toUpperCase(), `¥${a.totalAmount.toFixed(2)}`],
    [b.customerName, b.id.slice(0, 8).toUpperCase(), `¥${b.totalAmount.toFixed(2)}`],
  ]);
  assert.deepEqual(printed.footer, ['合计', `¥${(a.totalAmount + b.totalAmount).toFixed(2)}`, '']);
  await page.waitForFunction(() => !document.querySelector('iframe'), null, { timeout: 5000 });
});
