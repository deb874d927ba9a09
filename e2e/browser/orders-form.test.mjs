// The billing form against the real shell and the stand-in: an order made from
// the keyboard reaches the service, the cache and the head of the list; an
// edit keeps its lines' ids; and the form's three guards against lost or
// doubled orders.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { billingForm, cachedRows, newestOrder, orderList, sampleShop, toastWith } from '../lib/orders.mjs';
import { navColumn, signedInClient } from '../lib/session.mjs';
import { eventually } from '../lib/wait.mjs';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const shop = sampleShop();

const detailPage = (page) => page.getByRole('heading', { name: '订单详情' });
const posts = async () => (await shop.standin.control.requests()).filter((r) => r.method === 'POST' && r.path === '/api/orders');

async function billFor(page, customerName) {
  await navColumn(page).entry('customers').click();
  await page.getByRole('list', { name: '客户列表' }).getByRole('button').filter({ hasText: customerName }).click();
  await page.getByRole('button', { name: '新建订单' }).click();
  await billingForm(page).search.waitFor();
}

// F2, the product's name, a click on its tile, F4, the paid amount, Enter.
async function billByKeyboard(page, product, paid) {
  await page.keyboard.press('F2');
  await page.keyboard.type(product);
  await billingForm(page).tile(product).click();
  await page.keyboard.press('F4');
  await page.keyboard.type(paid);
  await page.keyboard.press('Enter');
}

async function openEditForm(page, orderId) {
  const list = orderList(page);
  await list.open();
  await list.card(orderId).click({ button: 'right' });
  await list.menuItem('编辑订单').click();
  await page.getByRole('heading', { name: '编辑订单' }).waitFor();
}

test('an order made with the keyboard lands on its detail page, at the head of the list and in the cache', async (t) => {
  const { page, shell } = await signedInClient(t);
  const wang = (await shop.service.customers()).find((c) => c.name === '王建国');
  await billFor(page, '王建国');
  assert.equal(await billingForm(page).customer.inputValue(), wang.id);
  await shop.standin.control.clearRequests();

  await billByKeyboard(page, '尿素', '50');
  await detailPage(page).waitFor();

  const created = await newestOrder(shop.service);
  assert.equal((await posts()).length, 1);
  assert.deepEqual(
    [created.customerId, created.customerName, created.status, created.paymentStatus, created.totalAmount, created.paidAmount],
    [wang.id, '王建国', 'PENDING', 'PARTIAL', 115, 50],
  );
  assert.deepEqual(created.items.map((i) => [i.productName, i.quantity, i.unitPrice]), [['尿素', 1, 115]]);

  const [row] = await cachedRows(shell, 'SELECT customer_name, status, total_amount, paid_amount FROM orders WHERE id=?', [created.id]);
  assert.deepEqual(row, { customer_name: '王建国', status: 'pending', total_amount: 115, paid_amount: 50 });
  const items = await cachedRows(shell, 'SELECT product_name, quantity FROM order_items WHERE order_id=?', [created.id]);
  assert.deepEqual(items, [{ product_name: '尿素', quantity: 1 }]);

  const list = orderList(page);
  await list.open();
  assert.equal(await list.firstCardId(), created.id);
  const card = list.card(created.id);
  await card.getByText('王建国').waitFor();
  await card.getByText('¥115.00').waitFor();
  await card.getByText('部分付款').waitFor();
});

test('nothing is sent without a customer or without goods', async (t) => {
  const { page } = await signedInClient(t);
  const list = orderList(page);
  await list.open();
  await page.getByRole('button', { name: '新建订单' }).click();
  const form = billingForm(page);
  await form.search.waitFor();
  assert.equal(await form.save.isDisabled(), true, 'an empty cart cannot be saved');
  await shop.standin.control.clearRequests();
  await form.tile('尿素').click();
  await form.save.click();
  await toastWith(page, '请选择客户').waitFor();
  assert.deepEqual(await posts(), []);
});

test('an edit keeps the lines’ ids, gives a new line a fresh UUID and drops a removed line on the service', async (t) => {
  const { page } = await signedInClient(t);
  const before = (await shop.service.orders()).find((o) => o.customerName === '李秀英' && o.status === 'PENDING');
  const [herbicide, insecticide] = before.items;
  await openEditForm(page, before.id);
  const form = billingForm(page);
  await form.line(herbicide.productName).waitFor();
  await form.line(insecticide.productName).waitFor();

  await form.quantity(insecticide.productName).fill('0');
  await form.quantity(herbicide.productName).fill('6');
  await form.tile('尿素').click();
  await form.save.click();
  await toastWith(page, '订单已保存').waitFor();
  await detailPage(page).waitFor();

  const after = await shop.service.order(before.id);
  assert.deepEqual(after.items.map((i) => [i.productName, i.quantity]), [[herbicide.productName, 6], ['尿素', 1]]);
  assert.equal(after.items[0].id, herbicide.id);
  assert.match(after.items[1].id, UUID_V4);
  assert.ok(!before.items.some((i) => i.id === after.items[1].id));
  assert.equal(after.totalAmount, 6 * herbicide.unitPrice + 115);
  assert.equal(after.status, 'PENDING');
});

test('the expected date of an edit reaches the service and stays with the listed order, also when cleared', async (t) => {
  const { page } = await signedInClient(t);
  const order = (await shop.service.orders()).find((o) => o.customerName === '李秀英' && o.status === 'PENDING');
  assert.equal(order.deliveryDate, null);
  const form = billingForm(page);

  for (const date of ['2026-03-15', '']) {
    await openEditForm(page, order.id);
    await form.line(order.items[0].productName).waitFor();
    await form.date.fill(date);
    await form.save.click();
    await detailPage(page).waitFor();
    assert.equal((await shop.service.order(order.id)).deliveryDate, date || null);
    // Opened again without a pull, the form reads the date from the listed order.
    await openEditForm(page, order.id);
    await form.line(order.items[0].productName).waitFor();
    assert.equal(await form.date.inputValue(), date);
  }
});

test('an edit whose order has left the list says so and never creates one instead', async (t) => {
  const { page } = await signedInClient(t);
  const order = (await shop.service.orders()).find((o) => o.customerName === '陈志强' && o.status === 'CONFIRMED');
  await openEditForm(page, order.id);
  const form = billingForm(page);
  await form.line(order.items[0].productName).waitFor();

  // Another till deletes the order; the next pull takes it out of the list.
  await shop.service.deleteOrder(order.id);
  await shop.standin.control.clearRequests();
  await navColumn(page).syncDone.click();
  await page.getByText('订单不存在').waitFor();
  await page.keyboard.press('Control+s');
  assert.equal(await form.save.count(), 0);
  await page.getByRole('button', { name: '返回订单列表' }).click();
  await orderList(page).title.waitFor();
  assert.deepEqual(await posts(), []);
  assert.equal((await shop.service.orders()).length, 7);
});

test('a new order whose items cannot be read back is listed and opened once, with a notice instead of a failure', async (t) => {
  const { page, shell } = await signedInClient(t);
  await billFor(page, '赵大勇');
  await shop.standin.control.clearRequests();
  await shop.standin.control.failNext('GET', '/orders/*', { status: 500, message: '读取失败' });

  await billByKeyboard(page, '育肥猪饲料', '142');
  await toastWith(page, '订单已创建，本地缓存未更新').waitFor();
  await detailPage(page).waitFor();
  assert.equal(await toastWith(page, '创建失败').count(), 0);

  const created = await newestOrder(shop.service);
  assert.equal(created.customerName, '赵大勇');
  assert.equal((await posts()).length, 1);
  assert.equal((await shop.service.orders()).length, 9);
  // The row was cached before the item request failed; its items come with the next visit.
  const rows = await cachedRows(shell, 'SELECT id FROM orders WHERE id=?', [created.id]);
  assert.equal(rows.length, 1);

  const list = orderList(page);
  await list.open();
  assert.equal(await list.firstCardId(), created.id);
});

test('Escape leaves a field first, then asks before emptying the cart', async (t) => {
  const { page } = await signedInClient(t);
  await billFor(page, '王建国');
  const form = billingForm(page);
  await form.tile('尿素').click();
  await page.keyboard.press('F2');
  await page.keyboard.press('Escape');
  assert.equal(await form.search.evaluate((el) => el === document.activeElement), false);

  const asked = [];
  page.on('dialog', (dialog) => {
    asked.push(dialog.message());
    void (asked.length === 1 ? dialog.dismiss() : dialog.accept());
  });
  await page.keyboard.press('Escape');
  await eventually(() => asked.length === 1, { what: 'the first question' });
  await form.line('尿素').waitFor();
  await page.keyboard.press('Escape');
  await eventually(() => asked.length === 2, { what: 'the second question' });
  await page.getByText('购物车是空的').waitFor();
  assert.deepEqual(asked, ['是否清空当前购物车？', '是否清空当前购物车？']);
});

test('"新增客户" comes back to an empty form that offers the new customer; Ctrl+S saves only outside the fields', async (t) => {
  const { page } = await signedInClient(t);
  await orderList(page).open();
  await page.getByRole('button', { name: '新建订单' }).click();
  const form = billingForm(page);
  await form.tile('尿素').click();
  await page.getByRole('button', { name: '新增客户' }).click();
  await page.getByPlaceholder('请输入客户姓名').fill('新来的刘大姐');
  await page.getByRole('button', { name: '保存客户' }).click();

  await form.search.waitFor();
  await page.getByText('购物车是空的').waitFor();
  assert.equal(await form.customer.inputValue(), '');
  const created = (await shop.service.customers()).find((c) => c.name === '新来的刘大姐');
  await form.customer.selectOption(created.id);
  await form.tile('尿素').click();
  await shop.standin.control.clearRequests();

  await form.notes.click();
  await page.keyboard.press('Control+s');
  // Keys are handled in order: once the note typed after the shortcut is in
  // the field, the shortcut has had its turn, and the form is still there.
  await page.keyboard.type('放门口');
  await page.waitForFunction(() => document.activeElement?.value === '放门口');
  await page.getByRole('heading', { name: '新建订单' }).click();
  await page.keyboard.press('Control+s');
  await detailPage(page).waitFor();
  const saved = await newestOrder(shop.service);
  assert.equal(saved.customerName, '新来的刘大姐');
  assert.equal(saved.notes, '放门口', 'the one save is the one made outside the field');
  assert.equal((await posts()).length, 1, 'Ctrl+S in a field does nothing');
});
