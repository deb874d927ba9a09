// Writes of the order detail page that must not lose what the service holds:
// a page that read the order from the cache alone builds on the service's
// document, and a page that could not read the order's lines sends no body
// that would clear them.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { eventually } from '../lib/wait.mjs';
import { amountFigures, openOrder, signedInClient, withSampleOrder, toastText } from './order-detail-client.mjs';

const ctx = withSampleOrder();

const sql = (shell, command, query, values = []) => shell.invoke(`plugin:sql|${command}`, { db: 'sqlite:sorv.db', query, values });
const writes = async (id) =>
  (await ctx.standin.control.requests()).filter((r) => r.path === `/api/orders/${id}`).map((r) => r.method);

test('a write from a page that holds no document builds on the service’s document', async (t) => {
  const client = await signedInClient();
  t.after(() => client.close());
  const { page, shell } = client;
  await eventually(async () => (await sql(shell, 'select', 'SELECT id FROM orders WHERE id=?', [ctx.order.id])).length === 1,
    { what: 'the order in the cache' });
  // The order's lines in the cache, as after this client made it: the page then reads nothing from the ctx.service.
  for (const item of ctx.order.items) {
    await sql(shell, 'execute',
      'INSERT INTO order_items (id,order_id,product_id,product_name,spec,unit,quantity,unit_price,cost_price,subtotal) VALUES (?,?,?,?,?,?,?,?,?,?)',
      [item.id, ctx.order.id, item.productId, item.productName, item.spec, item.unit, item.quantity, item.unitPrice, item.costPrice, item.subtotal]);
  }
  // Meanwhile another client photographs a receipt.
  const doc = JSON.parse(ctx.order.details);
  doc.paperReceipts.push({ id: 'other-client', photoUri: 'images/x.png', description: '第二张', uploadDate: Date.now() });
  await ctx.service.changeOrder(ctx.order.id, { details: JSON.stringify(doc) });

  // Restarted while the service's order list does not answer: every list comes from the cache.
  await ctx.standin.control.hold(['/orders']);
  t.after(() => ctx.standin.control.release());
  await page.reload();
  await page.getByText('主要功能', { exact: true }).waitFor();
  await ctx.standin.control.clearRequests();
  await openOrder(page, ctx.order, ctx.order.id.slice(0, 8).toUpperCase());
  assert.equal(await page.getByText('暂无配送批次记录').isVisible(), true, 'the page holds no document');
  assert.deepEqual(await writes(ctx.order.id), [], 'the lines came from the cache');

  await page.getByRole('button', { name: '加购商品' }).click();
  await page.getByRole('button', { name: '增加尿素' }).click();
  await page.getByRole('button', { name: '确认加购 (1种)' }).click();
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  assert.deepEqual(await writes(ctx.order.id), ['GET', 'PUT']);
  const written = JSON.parse((await ctx.service.order(ctx.order.id)).details);
  assert.deepEqual(written.paperReceipts.map((r) => r.id).at(-1), 'other-client');
  assert.deepEqual([written.deliveryBatches.length, written.restockRecords.length, written.returnRecords.length, written.signedBy],
    [2, 2, 1, '王建国']);
  // The page now shows the service's entries and the new purchase.
  assert.match(await page.getByText(/^配送批次 \(\d+\)$/).innerText(), /\(2\)/);
  assert.equal((await amountFigures(page))['加购金额'], '+￥183.00');
});

test('a page whose lines could not be read refuses the writes that carry them', async (t) => {
  const client = await signedInClient();
  t.after(() => client.close());
  const { page } = client;
  // The order goes on the service after the pull, so the page's read of its lines fails.
  await ctx.service.call('DELETE', `/orders/${ctx.order.id}`);
  await openOrder(page, ctx.order);
  await page.getByText('暂无商品明细').waitFor();
  assert.ok(client.browser.consoleErrors.some((e) => e.startsWith('加载订单失败')), client.browser.consoleErrors.join('\n'));
  await ctx.standin.control.clearRequests();

  const refusals = [
    ['notes', async () => {
      await page.getByRole('button', { name: '编辑', exact: true }).last().click();
      await page.getByPlaceholder('输入备注内容...').fill('不会发送');
      await page.getByRole('button', { name: '保存', exact: true }).click();
    }],
    ['add-on purchase', async () => {
      await page.getByRole('button', { name: '取消编辑' }).click();
      await page.getByRole('button', { name: '加购商品' }).click();
      await page.getByRole('button', { name: '增加尿素' }).click();
      await page.getByRole('button', { name: '确认加购 (1种)' }).click();
    }],
  ];
  for (const [what, act] of refusals) {
    await act();
    await toastText(page, '订单明细未加载，请刷新后重试').first().waitFor();
    assert.deepEqual(await writes(ctx.order.id), [], `${what}: nothing sent`);
  }
  await page.getByRole('button', { name: '取消' }).click();
  // The status-only body carries no lines, so it goes, and the service's refusal is told.
  await page.getByLabel('订单状态').selectOption({ label: '已完成' });
  await toastText(page, '更新失败：订单不存在').waitFor();
  assert.equal(await page.getByLabel('订单状态').inputValue(), 'shipping');
  assert.deepEqual(await writes(ctx.order.id), ['PUT']);
});

test('a write the service refuses is told with its action’s word and changes nothing on the page', async (t) => {
  const client = await signedInClient();
  t.after(() => client.close());
  const { page } = client;
  await openOrder(page, ctx.order);
  const path = `/orders/${ctx.order.id}`;
  const refuse = () => ctx.standin.control.failNext('PUT', path, { status: 500, message: '服务暂不可用' });
  const cases = [
    ['add-on purchase', '加购失败：服务暂不可用', async () => {
      await page.getByRole('button', { name: '加购商品' }).click();
      await page.getByRole('button', { name: '增加尿素' }).click();
      await page.getByRole('button', { name: '确认加购 (1种)' }).click();
    }, async () => {
      // The dialog stays with its quantities.
      assert.equal(await page.getByLabel('尿素数量').innerText(), '1');
      await page.getByRole('button', { name: '取消' }).click();
    }],
    ['new batch', '创建批次失败：服务暂不可用', async () => {
      await page.getByRole('button', { name: '新建批次' }).click();
      await page.getByPlaceholder('如：下午配送、优先处理...').fill('留着');
      await page.getByRole('button', { name: '确认创建' }).click();
    }, async () => {
      assert.equal(await page.getByPlaceholder('如：下午配送、优先处理...').inputValue(), '留着');
      await page.getByRole('button', { name: '取消' }).click();
    }],
    ['return', '操作失败：服务暂不可用', async () => {
      await page.getByRole('button', { name: '退货', exact: true }).click();
      await page.getByRole('button', { name: '增加尿素' }).click();
      await page.getByRole('button', { name: '确认退货' }).click();
    }, async () => {
      await page.getByRole('button', { name: '取消' }).click();
    }],
    ['notes', '保存失败：服务暂不可用', async () => {
      await page.getByRole('button', { name: '编辑', exact: true }).last().click();
      await page.getByPlaceholder('输入备注内容...').fill('未保存');
      await page.getByRole('button', { name: '保存', exact: true }).click();
    }, async () => {
      // Still editing, the text kept.
      assert.equal(await page.getByPlaceholder('输入备注内容...').inputValue(), '未保存');
      await page.getByRole('button', { name: '取消编辑' }).click();
    }],
    ['status', '更新失败：服务暂不可用', async () => {
      await page.getByLabel('订单状态').selectOption({ label: '已完成' });
    }, async () => {
      assert.equal(await page.getByLabel('订单状态').inputValue(), 'shipping');
    }],
  ];
  const before = await ctx.service.order(ctx.order.id);
  const figures = await amountFigures(page);
  for (const [what, message, act, check] of cases) {
    await refuse();
    await act();
    await toastText(page, message).waitFor();
    await check();
    assert.deepEqual(await amountFigures(page), figures, `${what}: the amounts stay`);
  }
  const after = await ctx.service.order(ctx.order.id);
  assert.deepEqual([after.details, after.notes, after.status], [before.details, before.notes, before.status]);

  await ctx.standin.control.failNext('DELETE', path, { status: 403, message: '无权删除' });
  await page.getByRole('button', { name: '删除' }).click();
  await toastText(page, '删除失败：无权删除').waitFor();
  assert.equal(await page.getByRole('heading', { name: '订单详情' }).isVisible(), true);
});
