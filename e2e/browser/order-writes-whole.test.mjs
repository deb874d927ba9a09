// Every road that sends an order's whole body: the service keeps what it
// receives, so nothing it holds (the details document, the customer's phone,
// the notes, the expected date) may go back empty or older than it is, also
// when this client holds the order only from its cache.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { billingForm, cachedRows, newestOrder, orderList, sampleShop, toastWith } from '../lib/orders.mjs';
import { navColumn, signedInClient } from '../lib/session.mjs';
import { eventually } from '../lib/wait.mjs';
import { openOrder } from './order-detail-client.mjs';

const shop = sampleShop();

// The sample order with two batches, an add-on, a return and a receipt; its
// phone is held as `customerPhone` alone, and it has notes and an expected date.
const bigOrder = async () => (await shop.service.orders()).find((o) => o.details);
const kept = (order) => ({
  details: JSON.parse(order.details),
  customerPhone: order.customerPhone,
  deliveryDate: order.deliveryDate,
  notes: order.notes,
});

async function openEditForm(page, orderId) {
  const list = orderList(page);
  await list.open();
  await list.card(orderId).click({ button: 'right' });
  await list.menuItem('编辑订单').click();
  await page.getByRole('heading', { name: '编辑订单' }).waitFor();
}

test('an edit saved from the cached list keeps the delivery record, the notes and the date', async (t) => {
  const { page, shell } = await signedInClient(t);
  const before = await bigOrder();
  assert.ok(before.deliveryDate && before.notes && JSON.parse(before.details).deliveryBatches.length === 2);
  await eventually(async () => (await cachedRows(shell, 'SELECT id FROM orders WHERE id=?', [before.id])).length === 1,
    { what: 'the order in the cache' });

  // Started again while the service's order list does not answer: the list comes from the cache.
  await shop.standin.control.hold(['/orders']);
  t.after(() => shop.standin.control.release());
  await page.reload();
  await navColumn(page).heading.waitFor();
  await openEditForm(page, before.id);
  const form = billingForm(page);
  await form.line(before.items[0].productName).waitFor();
  await form.save.click();
  await toastWith(page, '订单已保存').waitFor();
  await page.getByRole('heading', { name: '订单详情' }).waitFor();

  const after = await shop.service.order(before.id);
  assert.deepEqual(kept(after), kept(before));
  assert.deepEqual(after.items.map((i) => [i.id, i.quantity]), before.items.map((i) => [i.id, i.quantity]));
  // The page shows the batches the service kept.
  await page.getByText('批次 #2').waitFor();
});

test('an edit keeps what another till changed meanwhile in the fields it did not touch', async (t) => {
  const { page } = await signedInClient(t);
  const before = await bigOrder();
  await openEditForm(page, before.id);
  const form = billingForm(page);
  await form.line(before.items[0].productName).waitFor();
  // The service's read of the order fills the date that the listed entry does not name as the form reads it.
  assert.equal(await form.date.inputValue(), before.deliveryDate);
  // While the form is open another till writes new notes.
  await shop.service.changeOrder(before.id, { notes: '另一台收银机写的备注' });
  await form.quantity(before.items[1].productName).fill('4');
  await form.save.click();
  await toastWith(page, '订单已保存').waitFor();

  const after = await shop.service.order(before.id);
  assert.equal(after.notes, '另一台收银机写的备注');
  assert.equal(after.items[1].quantity, 4);
  assert.deepEqual([after.customerPhone, after.deliveryDate], [before.customerPhone, before.deliveryDate]);
});

test('every write of the order detail page and the batch page keeps the phone, the date and the document', async (t) => {
  const { page } = await signedInClient(t);
  const before = await bigOrder();
  assert.equal(before.customerPhone, '13900000011');
  await openOrder(page, before);
  const documentNow = async () => JSON.parse((await shop.service.order(before.id)).details);
  const batchBecomes = (what, check) => eventually(async () => check((await documentNow()).deliveryBatches[0]), { what });

  const roads = [
    ['notes', async () => {
      await page.getByRole('button', { name: '编辑', exact: true }).last().click();
      await page.getByPlaceholder('输入备注内容...').fill('改过的备注');
      await page.getByRole('button', { name: '保存', exact: true }).click();
      await page.getByTestId('order-notes').filter({ hasText: '改过的备注' }).waitFor();
    }],
    ['add-on purchase', async () => {
      await page.getByRole('button', { name: '加购商品' }).click();
      await page.getByRole('button', { name: '增加尿素' }).click();
      await page.getByRole('button', { name: '确认加购 (1种)' }).click();
      await page.getByRole('dialog').waitFor({ state: 'detached' });
    }],
    ['new batch', async () => {
      await page.getByRole('button', { name: '新建批次' }).click();
      await page.getByRole('button', { name: '确认创建' }).click();
      await toastWith(page, '配送批次已创建').waitFor();
    }],
    ['return', async () => {
      await page.getByRole('button', { name: '退货', exact: true }).click();
      await page.getByRole('button', { name: '增加尿素' }).click();
      await page.getByRole('button', { name: '确认退货' }).click();
      await toastWith(page, '退货操作成功').waitFor();
    }],
    ['batch status', async () => {
      await page.getByText('批次 #1').click();
      await page.getByRole('heading', { name: '配送批次 #1' }).waitFor();
      await page.getByLabel('配送状态').selectOption({ label: '已完成' });
      await batchBecomes('the batch status', (batch) => batch.status === 'completed');
    }],
    ['batch driver and date', async () => {
      await page.getByLabel('配送员').fill('李师傅');
      await page.getByRole('button', { name: '保存配送员和日期' }).click();
      await batchBecomes('the driver', (batch) => batch.driverName === '李师傅');
    }],
    ['batch notes', async () => {
      await page.getByLabel('批次备注').fill('放门口');
      await page.getByRole('button', { name: '保存备注' }).click();
      await batchBecomes('the batch notes', (batch) => batch.notes === '放门口');
    }],
    ['batch delete', async () => {
      page.once('dialog', (dialog) => dialog.accept());
      await page.getByRole('button', { name: '删除批次' }).click();
      await toastWith(page, '配送批次已删除').waitFor();
      await page.getByRole('heading', { name: '订单详情' }).waitFor();
    }],
  ];
  for (const [what, act] of roads) {
    await act();
    const now = await shop.service.order(before.id);
    assert.deepEqual([now.customerPhone, now.deliveryDate], [before.customerPhone, before.deliveryDate], what);
  }
  const after = await shop.service.order(before.id);
  const doc = JSON.parse(after.details);
  assert.equal(after.notes, '改过的备注');
  // Batch 1 went; the sample's second batch and the new one are left.
  assert.deepEqual([doc.deliveryBatches.length, doc.restockRecords.length, doc.returnRecords.length, doc.paperReceipts.length,
    doc.signedBy], [2, 2, 2, 1, '王建国']);
});

test('a notes edit on an order the page holds from the cache keeps the document and the phone it cannot see', async (t) => {
  const { page, shell } = await signedInClient(t);
  // An order made here, so that its lines are in the cache, and given a delivery batch.
  await navColumn(page).entry('customers').click();
  await page.getByRole('list', { name: '客户列表' }).getByRole('button').filter({ hasText: '王建国' }).click();
  await page.getByRole('button', { name: '新建订单' }).click();
  const form = billingForm(page);
  await form.tile('尿素').click();
  await form.save.click();
  await page.getByText('金额汇总').waitFor();
  const created = await newestOrder(shop.service);
  await page.getByRole('button', { name: '新建批次' }).click();
  await page.getByRole('button', { name: '确认创建' }).click();
  await toastWith(page, '配送批次已创建').waitFor();
  await eventually(async () => (await cachedRows(shell, 'SELECT id FROM order_items WHERE order_id=?', [created.id])).length === 1,
    { what: 'the order’s lines in the cache' });

  // Started again while the service's order list does not answer: the order
  // and its lines come from the cache, which keeps neither the document nor the phone.
  await shop.standin.control.hold(['/orders']);
  t.after(() => shop.standin.control.release());
  await page.reload();
  const list = orderList(page);
  await list.open();
  await list.card(created.id).click();
  await page.getByText('暂无配送批次记录').waitFor();
  await page.getByRole('button', { name: '+ 添加备注' }).click();
  await page.getByPlaceholder('输入备注内容...').fill('缓存里打开后写的备注');
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await page.getByTestId('order-notes').filter({ hasText: '缓存里打开后写的备注' }).waitFor();

  const after = await shop.service.order(created.id);
  assert.equal(after.notes, '缓存里打开后写的备注');
  assert.equal(after.customerPhone, '13900000011');
  assert.equal(JSON.parse(after.details).deliveryBatches.length, 1);
  // The page now shows the batch the service kept.
  await page.getByText('批次 #1').waitFor();
});

test('the detail page and the batch page keep what another till changed after the pull', async (t) => {
  const { page } = await signedInClient(t);
  const before = await bigOrder();
  await openOrder(page, before);
  const receipts = JSON.parse(before.details).paperReceipts.length;
  // Another till writes notes and a receipt after this client pulled.
  const otherTill = async (notes) => {
    const doc = JSON.parse((await shop.service.order(before.id)).details);
    doc.paperReceipts.push({ id: `receipt-${notes}`, description: notes });
    await shop.service.changeOrder(before.id, { notes, details: JSON.stringify(doc) });
  };
  const kept = async (notes, count) => {
    const now = await shop.service.order(before.id);
    assert.equal(now.notes, notes);
    assert.equal(JSON.parse(now.details).paperReceipts.length, count);
    return JSON.parse(now.details);
  };

  await otherTill('第二台收银机');
  await page.getByRole('button', { name: '加购商品' }).click();
  await page.getByRole('button', { name: '增加尿素' }).click();
  await page.getByRole('button', { name: '确认加购 (1种)' }).click();
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  assert.equal((await kept('第二台收银机', receipts + 1)).restockRecords.length, 2);

  await otherTill('第三台收银机');
  await page.getByText('批次 #1').click();
  await page.getByRole('heading', { name: '配送批次 #1' }).waitFor();
  await page.getByRole('button', { name: '保存备注' }).waitFor();
  await page.getByLabel('批次备注').fill('放门口');
  await page.getByRole('button', { name: '保存备注' }).click();
  await toastWith(page, '已保存').waitFor();
  assert.equal((await kept('第三台收银机', receipts + 2)).deliveryBatches[0].notes, '放门口');
});

test('after a notes edit, a return made from the cached lines keeps the new notes', async (t) => {
  const { page } = await signedInClient(t);
  // An order made here: its lines are in the cache, so its detail page reads nothing from the service.
  await navColumn(page).entry('customers').click();
  await page.getByRole('list', { name: '客户列表' }).getByRole('button').filter({ hasText: '王建国' }).click();
  await page.getByRole('button', { name: '新建订单' }).click();
  const form = billingForm(page);
  await form.tile('尿素').click();
  await form.tile('尿素').click();
  await form.notes.fill('开单时的备注');
  await form.save.click();
  await page.getByRole('heading', { name: '订单详情' }).waitFor();
  const created = await newestOrder(shop.service);

  await page.getByRole('button', { name: '编辑', exact: true }).last().click();
  await page.getByPlaceholder('输入备注内容...').fill('后来改的备注');
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await page.getByTestId('order-notes').filter({ hasText: '后来改的备注' }).waitFor();

  // Away and back: the page reads the order's lines from the cache again.
  const list = orderList(page);
  await list.open();
  await list.card(created.id).click();
  await page.getByText('金额汇总').waitFor();
  assert.equal(await page.getByTestId('order-notes').innerText(), '后来改的备注');
  await page.getByRole('button', { name: '退货', exact: true }).click();
  await page.getByRole('button', { name: '增加尿素' }).click();
  await page.getByRole('button', { name: '确认退货' }).click();
  await toastWith(page, '退货操作成功').waitFor();

  const after = await shop.service.order(created.id);
  assert.equal(after.notes, '后来改的备注');
  assert.equal(JSON.parse(after.details).returnRecords.length, 1);
  assert.equal(after.customerPhone, '13900000011');
});
