// A shop's main road through the client, as one user walks it: sign in, the
// pull, a billed order, a change on its detail page, a new product with a
// picture, a stock adjustment, sign out. After each step what the page shows
// is held against what the service holds (read through the stand-in's
// records control, in no answer form), so that an answer form the client
// misreads shows as a wrong page, not as a passing test.

import assert from 'node:assert/strict';

import { billingForm, orderList, toastWith } from '../lib/orders.mjs';
import { PHOTO, formField, openProductList, pictureLoaded, productCards } from '../lib/products.mjs';
import { OWNER, navColumn, openClient, signIn, signInForm, waitForPull } from '../lib/session.mjs';
import { eventually } from '../lib/wait.mjs';

const money = (value, sign = '¥') => `${sign}${(Math.round((Number(value) || 0) * 100) / 100).toFixed(2)}`;
const amountRow = (page, label) => page.getByText(label, { exact: true }).locator('xpath=..');

async function records(standin, kind) {
  return standin.control.records(kind);
}

// The pull: products, orders and a details document as the service holds them.
async function checkPulled(page, standin) {
  const products = (await records(standin, 'products')).filter((p) => p.isActive);
  await openProductList(page);
  for (const name of ['尿素', '散装谷子', '草甘膦除草剂']) {
    const held = products.find((p) => p.name === name);
    const card = productCards(page).filter({ hasText: name });
    await card.getByText(money(held.sellPrice), { exact: true }).waitFor();
    await card.getByText(`库存 ${held.stock}${held.unit}`).waitFor();
  }
  assert.equal(await productCards(page).count(), products.length, 'every active product is listed');

  const orders = await records(standin, 'orders');
  const list = orderList(page);
  await list.open();
  const partly = orders.find((o) => o.paymentStatus === 'partially_paid');
  await list.card(partly.id).getByText('部分付款').waitFor();
  await list.card(partly.id).getByText(money(partly.totalAmount)).first().waitFor();

  // The order with a details document: its batches, returns and the amount rule on the detail page.
  // The service holds its status in capitals and in its own word for shipping.
  const held = orders.find((o) => o.details);
  assert.equal(held.status, 'SHIPPED');
  await list.card(held.id).getByText('配送中', { exact: true }).waitFor();
  const doc = JSON.parse(held.details);
  await list.card(held.id).click();
  await page.getByRole('heading', { name: '订单详情' }).waitFor();
  await page.getByText(`配送批次 (${doc.deliveryBatches.length})`).waitFor();
  await page.getByText(`退货记录 (${doc.returnRecords.length})`).waitFor();
  const addOn = doc.restockRecords.flatMap((r) => r.items).reduce((sum, i) => sum + i.price * i.quantity, 0);
  const returned = doc.returnRecords.flatMap((r) => r.items)
    .reduce((sum, i) => sum + i.quantity * held.items.find((line) => line.id === i.orderItemId).unitPrice, 0);
  await amountRow(page, '实收金额').getByText(money(held.totalAmount + addOn - returned, '￥')).waitFor();
  assert.equal(await page.getByLabel('订单状态').inputValue(), 'shipping');
}

// A billed order from the customer's page: 尿素 with 50 paid.
async function billOrder(page, standin) {
  await navColumn(page).entry('customers').click();
  await page.getByRole('list', { name: '客户列表' }).getByRole('button').filter({ hasText: '王建国' }).click();
  await page.getByRole('button', { name: '新建订单' }).click();
  const form = billingForm(page);
  await form.search.waitFor();
  await page.keyboard.press('F2');
  await page.keyboard.type('尿素');
  await form.tile('尿素').click();
  await page.keyboard.press('F4');
  await page.keyboard.type('50');
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { name: '订单详情' }).waitFor();

  const orders = await records(standin, 'orders');
  const made = orders.reduce((a, b) => (a.createdAt >= b.createdAt ? a : b));
  const urea = (await records(standin, 'products')).find((p) => p.name === '尿素');
  assert.deepEqual([made.customerName, made.totalAmount, made.paidAmount, made.paymentStatus, made.items.length],
    ['王建国', urea.sellPrice, 50, 'PARTIAL', 1]);
  await amountRow(page, '实收金额').getByText(money(made.totalAmount, '￥')).waitFor();
  await amountRow(page, '已付金额').getByText(money(made.paidAmount, '￥')).waitFor();
  await amountRow(page, '待收金额').getByText(money(made.totalAmount - made.paidAmount, '￥')).waitFor();
  await page.getByText('部分付款', { exact: true }).first().waitFor();
  return made;
}

// A change on the detail page: the order's notes.
async function changeNotes(page, standin, order) {
  await page.getByRole('button', { name: '+ 添加备注' }).click();
  await page.getByPlaceholder('输入备注内容...').fill('下午送到东头大棚');
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await page.getByTestId('order-notes').getByText('下午送到东头大棚').waitFor();
  const held = (await records(standin, 'orders')).find((o) => o.id === order.id);
  assert.deepEqual([held.notes, held.totalAmount, held.items.length], ['下午送到东头大棚', order.totalAmount, 1]);
}

// A new product with a picture, which the list then shows from the image store.
async function addProduct(page, standin) {
  await openProductList(page);
  await page.getByRole('button', { name: '新增商品' }).click();
  await page.getByRole('heading', { name: '新增商品' }).waitFor();
  await page.getByTestId('picture-input').setInputFiles(PHOTO);
  await formField(page, '商品名称 *').fill('路演复合肥');
  await formField(page, '销售价 (元)').fill('66.5');
  await formField(page, '初始库存').fill('12');
  await page.getByRole('button', { name: '保存', exact: true }).click();
  const card = productCards(page).filter({ hasText: '路演复合肥' });
  await card.getByText('¥66.50', { exact: true }).waitFor();
  const held = await eventually(async () =>
    (await records(standin, 'products')).find((p) => p.name === '路演复合肥' && p.imageUrl), { what: 'the picture on the service' });
  assert.deepEqual([held.sellPrice, held.stock, held.stockAlert], [66.5, 12, 10]);
  assert.match(held.imageUrl, /^products\//);
  await card.getByText(`库存 12${held.unit}`).waitFor();
  const image = card.getByRole('img', { name: '路演复合肥' });
  await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await image.elementHandle());
  assert.ok(await pictureLoaded(image));
}

const stockRow = (page, name) => page.getByRole('list', { name: '库存列表' }).locator('[data-product-id]', { hasText: name });

async function openInventory(page) {
  await navColumn(page).entry('inventory').click();
  await page.getByRole('heading', { name: '库存管理' }).waitFor();
}

async function typeStock(page, name, text) {
  const field = page.getByLabel(`${name} 库存`);
  if (!(await field.isVisible())) await stockRow(page, name).getByRole('button', { name: '调整' }).click();
  await field.fill(text);
  await field.press('Enter');
  return field;
}

const ureaStock = async (standin) => (await records(standin, 'products')).find((p) => p.name === '尿素').stock;

/**
 * The stock adjustment. `refusal` makes the service refuse the first try
 * (a planned failure, or every token revoked) and says what the page shows
 * then; the second try goes through.
 */
async function adjustStock(page, standin, refusal) {
  await openInventory(page);
  const before = await ureaStock(standin);
  if (refusal) {
    await refusal.arrange();
    await typeStock(page, '尿素', '26');
    await refusal.shown();
    assert.equal(await ureaStock(standin), before, 'a refused adjustment changes nothing on the service');
    await refusal.recover?.();
  }
  const field = await typeStock(page, '尿素', '26');
  await field.waitFor({ state: 'detached' });
  await stockRow(page, '尿素').getByTestId('stock-figure').getByText('26', { exact: true }).waitFor();
  assert.equal(await ureaStock(standin), 26);
  await checkMovements(page, standin, before);
}

// A moment as the page's own clock shows it, "YYYY-MM-DD HH:mm" in its time zone.
const localMinute = (page, ms) => page.evaluate((at) => {
  const d = new Date(at);
  const pad = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}`;
}, ms);

// The movement the service recorded for the adjustment heads the list; one
// stamped in seconds shows the same minute as the service means.
async function checkMovements(page, standin, before) {
  await page.getByRole('tab', { name: '出入库记录' }).click();
  const list = page.getByRole('list', { name: '出入库记录' });
  const newest = list.getByRole('listitem').first();
  await newest.getByText('尿素').waitFor();
  await newest.getByText(`${before} → 26袋`).waitFor();
  const old = (await records(standin, 'stock-records')).find((r) => r.reason === '旧系统导入');
  assert.ok(old.timestamp < 1e12, 'the sample keeps a movement stamped in seconds');
  const shown = await localMinute(page, old.timestamp * 1000);
  await list.getByRole('listitem').filter({ hasText: '旧系统导入' }).getByText(shown).waitFor();
}

async function signOut(page, standin) {
  await standin.control.clearRequests();
  await navColumn(page).signOut.click();
  await signInForm(page).submitSignIn.waitFor();
  const logouts = (await standin.control.requests()).filter((r) => r.method === 'POST' && r.path === '/api/auth/logout');
  assert.equal(logouts.length, 1);
}

/** The refusal of the stock adjustment, worded as the service's error form words it. */
export function refusedAdjustment(page, standin, expectedToast) {
  return {
    async arrange() {
      const urea = (await records(standin, 'products')).find((p) => p.name === '尿素');
      await standin.control.failNext('PUT', `/products/${urea.id}`, { status: 409, message: '库存已被他人修改' });
    },
    shown: () => toastWith(page, expectedToast).waitFor(),
  };
}

/** A token that the service stops taking before the adjustment: the sign-in page, then a new sign-in. */
export function expiredToken(page, standin) {
  return {
    arrange: () => standin.control.revokeTokens(),
    shown: () => page.getByRole('alert').getByText('登录已过期，请重新登录').waitFor(),
    async recover() {
      await signIn(page, OWNER);
      await waitForPull(page);
      await openInventory(page);
    },
  };
}

/** Walks the road in a new client under the stand-in's current answer form. */
export async function walkMainRoad(t, standin, { refusal } = {}) {
  const client = await openClient();
  t.after(() => client.close());
  const { page } = client;
  await signIn(page, OWNER);
  await waitForPull(page);
  await navColumn(page).heading.waitFor();
  await checkPulled(page, standin);
  const order = await billOrder(page, standin);
  await changeNotes(page, standin, order);
  await addProduct(page, standin);
  await adjustStock(page, standin, refusal?.(page, standin));
  await signOut(page, standin);
}
