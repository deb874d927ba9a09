// The order detail page against the real shell and the stand-in: each change
// reaches the service in the body it needs, and the page shows its effect.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { signIn } from '../lib/session.mjs';
import { eventually } from '../lib/wait.mjs';
import { amountFigures, openOrder, ownerService, signedInClient, withSampleOrder, toastText } from './order-detail-client.mjs';

const ctx = withSampleOrder();

async function detailPage(t) {
  const client = await signedInClient();
  t.after(() => client.close());
  await openOrder(client.page, ctx.order);
  return client.page;
}

const documentOf = async (id) => JSON.parse((await ctx.service.order(id)).details);
const lastPut = async (id) => (await ctx.standin.control.requests()).filter((r) => r.method === 'PUT' && r.path === `/api/orders/${id}`);

test('a status choice is sent alone and kept; the lines and the document stay', async (t) => {
  const page = await detailPage(t);
  const before = await ctx.service.order(ctx.order.id);
  await page.getByLabel('订单状态').selectOption({ label: '已完成' });
  await eventually(async () => (await ctx.service.order(ctx.order.id)).status === 'COMPLETED', { what: 'the new status' });
  const after = await ctx.service.order(ctx.order.id);
  assert.deepEqual([after.items, after.details, after.notes], [before.items, before.details, before.notes]);
  // The service holds the status before its answer reaches the page, which shows the choice only then.
  const shown = () => page.getByLabel('订单状态').inputValue();
  await eventually(async () => (await shown()) === 'completed', { what: 'the shown status' }).catch(() => undefined);
  assert.equal(await shown(), 'completed');
  assert.equal((await lastPut(ctx.order.id)).length, 1);
});

test('edited notes go to the service unchanged and show in their line breaks', async (t) => {
  const page = await detailPage(t);
  await page.getByRole('button', { name: '编辑', exact: true }).last().click();
  const text = '  下午三点后送\n放在东门  ';
  await page.getByPlaceholder('输入备注内容...').fill(text);
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await page.getByTestId('order-notes').waitFor();
  assert.equal((await ctx.service.order(ctx.order.id)).notes, text);
  assert.equal(await page.getByTestId('order-notes').evaluate((n) => n.textContent), text);
  // The full body carried the lines and the document as they were.
  const after = await ctx.service.order(ctx.order.id);
  assert.equal(after.items.length, 2);
  assert.equal(JSON.parse(after.details).signedBy, '王建国');
});

test('an add-on purchase raises the receivable and is recorded beside every other entry', async (t) => {
  const page = await detailPage(t);
  assert.equal((await amountFigures(page))['实收金额'], '￥2155.00');
  const sprayer = (await ctx.service.products()).find((p) => p.name === '手动喷雾器');
  await page.getByRole('button', { name: '加购商品' }).click();
  await page.getByPlaceholder('搜索商品...').fill('喷雾');
  for (let i = 0; i < 3; i += 1) await page.getByRole('button', { name: '增加手动喷雾器' }).click();
  await page.getByRole('button', { name: '确认加购 (1种)' }).click();
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  // 3 × 68 more receivable; the goods total stays.
  const figures = await amountFigures(page);
  assert.deepEqual([figures['商品总额'], figures['加购金额'], figures['实收金额']], ['￥2255.00', '+￥272.00', '￥2359.00']);
  await page.getByTestId('restock-records').waitFor();
  const doc = await documentOf(ctx.order.id);
  const added = doc.restockRecords.at(-1);
  assert.equal(doc.restockRecords.length, 2);
  assert.deepEqual(added.items, [{ orderItemId: sprayer.id, productName: '手动喷雾器', quantity: 3, unit: '个', price: 68 }]);
  assert.equal(typeof added.createdAt, 'number');
  assert.equal(added.id, String(added.createdAt));
  assert.deepEqual([doc.signedBy, doc.deliveryBatches.length, doc.returnRecords.length, doc.paperReceipts.length], ['王建国', 2, 1, 1]);
  assert.equal((await ctx.service.order(ctx.order.id)).totalAmount, 2255);
});

test('two new batches lower the remaining quantities until everything is allocated', async (t) => {
  const page = await detailPage(t);
  const remaining = () => page.getByTestId('batch-line').allInnerTexts();
  // 复合肥: 10 ordered, 6 in batch 1; 尿素: 5 ordered, all 5 in batch 2.
  await page.getByRole('button', { name: '新建批次' }).click();
  assert.match((await remaining())[0], /可配 4 袋/);
  assert.match((await remaining())[1], /已全部分配/);
  assert.equal(await page.getByRole('button', { name: '增加尿素' }).isDisabled(), true);
  await page.getByLabel('复合肥 15-15-15数量').fill('2.7');
  assert.equal(await page.getByLabel('复合肥 15-15-15数量').inputValue(), '2');
  await page.getByRole('button', { name: '未指定配送员' }).click();
  await page.getByRole('option', { name: /王师傅/ }).click();
  await page.getByRole('button', { name: '配送中' }).click();
  await page.getByPlaceholder('如：下午配送、优先处理...').fill('  下午送  ');
  await page.getByRole('button', { name: '确认创建' }).click();
  await toastText(page, '配送批次已创建').waitFor();

  await page.getByRole('button', { name: '新建批次' }).click();
  assert.match((await remaining())[0], /可配 2 袋/);
  await page.getByLabel('复合肥 15-15-15数量').fill('9');
  assert.equal(await page.getByLabel('复合肥 15-15-15数量').inputValue(), '2');
  assert.equal(await page.getByRole('button', { name: '增加复合肥 15-15-15' }).isDisabled(), true);
  await page.getByRole('button', { name: '确认创建' }).click();
  await page.getByRole('dialog').waitFor({ state: 'detached' });

  await page.getByRole('button', { name: '新建批次' }).click();
  assert.deepEqual((await remaining()).map((r) => /已全部分配/.test(r)), [true, true]);
  await page.getByRole('button', { name: '确认创建' }).click();
  await toastText(page, '请至少选择一个商品').waitFor();
  await page.getByRole('button', { name: '取消' }).click();

  assert.match(await page.getByText(/^配送批次 \(\d+\)$/).innerText(), /配送批次 \(4\)/);
  const batches = (await documentOf(ctx.order.id)).deliveryBatches;
  assert.equal(batches.length, 4);
  const [third, fourth] = batches.slice(2);
  assert.deepEqual(
    { status: third.status, notes: third.notes, driverName: third.driverName, deliveryDate: third.deliveryDate, items: third.items },
    { status: 'delivering', notes: '下午送', driverName: '王师傅', deliveryDate: null,
      items: [{ productId: ctx.order.items[0].productId, productName: '复合肥 15-15-15', quantity: 2, unit: '袋' }] },
  );
  assert.match(third.createdAt, /^\d{4}-\d\d-\d\dT.*Z$/);
  assert.deepEqual([fourth.status, fourth.driverName, fourth.items[0].quantity], ['pending', null, 2]);
});

test('a confirmed return records the chosen quantities and leaves the order’s status alone', async (t) => {
  const page = await detailPage(t);
  assert.equal((await amountFigures(page))['退货金额'], '-￥168.00');
  await page.getByRole('button', { name: '退货', exact: true }).click();
  await page.getByRole('button', { name: '确认退货' }).click();
  await toastText(page, '请选择要退货的商品数量').waitFor();
  for (let i = 0; i < 5; i += 1) await page.getByRole('button', { name: '增加尿素' }).click();
  // Never more than was bought.
  assert.equal(await page.getByLabel('尿素数量').innerText(), '5');
  assert.equal(await page.getByRole('button', { name: '增加尿素' }).isDisabled(), true);
  await page.getByRole('button', { name: '减少尿素' }).click();
  await page.getByRole('button', { name: '确认退货' }).click();
  await toastText(page, '退货操作成功').waitFor();
  // 4 × 115 more returned; the order goes on as it was.
  assert.equal((await amountFigures(page))['退货金额'], '-￥628.00');
  assert.equal(await page.getByTestId('return-records').locator('[data-testid="return-total"]').first().innerText(), '-¥460.00');
  const after = await ctx.service.order(ctx.order.id);
  // Not cancelled: the full body carries the order's own status as the client reads it ("shipped" is "shipping").
  assert.equal(after.status, 'SHIPPING');
  const record = JSON.parse(after.details).returnRecords.at(-1);
  const urea = ctx.order.items[1];
  assert.deepEqual(record.items, [{ orderItemId: urea.id, productName: '尿素', productId: urea.productId, quantity: 4, unit: '袋' }]);
  assert.deepEqual([record.id, record.remark, record.proofs], [String(record.createdAt), '', []]);
  assert.ok(Math.abs(record.createdAt - Date.now()) < 60000);
  assert.equal(await page.getByRole('button', { name: '加购商品' }).isVisible(), true);
});

test('delete removes the order at once and returns to the order list', async (t) => {
  const page = await detailPage(t);
  let asked = false;
  page.on('dialog', (dialog) => {
    asked = true;
    return dialog.dismiss();
  });
  await page.getByRole('button', { name: '删除' }).click();
  await page.getByRole('heading', { name: '订单管理' }).waitFor();
  assert.equal(asked, false);
  assert.equal((await ctx.service.order(ctx.order.id)).message, '订单不存在');
});

test('a dialog whose save meets a refused token waits behind the sign-in page, and is sent once the user is back', async (t) => {
  const page = await detailPage(t);
  await page.getByRole('button', { name: '加购商品' }).click();
  await page.getByPlaceholder('搜索商品...').fill('喷雾');
  for (let i = 0; i < 3; i += 1) await page.getByRole('button', { name: '增加手动喷雾器' }).click();
  await ctx.standin.control.revokeTokens();
  await page.getByRole('button', { name: '确认加购 (1种)' }).click();
  // The sign-in page is there to use: the dialog does not cover it.
  await page.getByText('登录已过期，请重新登录').waitFor();
  assert.equal(await page.getByRole('dialog').isVisible(), false);
  await signIn(page);
  await page.getByRole('dialog').waitFor();
  await page.getByRole('button', { name: '确认加购 (1种)' }).click();
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  ctx.service = await ownerService(ctx.standin.origin); // the tokens of before were revoked too
  const added = (await documentOf(ctx.order.id)).restockRecords.at(-1);
  assert.deepEqual(added.items.map((item) => [item.productName, item.quantity]), [['手动喷雾器', 3]]);
});
