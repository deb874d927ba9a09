// The delivery batch page opened from an order's batch card, and the shop's
// delivery tasks.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { eventually } from '../lib/wait.mjs';
import { openOrder, signedInClient, withSampleOrder, toastText } from './order-detail-client.mjs';

const ctx = withSampleOrder();

const batchesOnService = async () => JSON.parse((await ctx.service.order(ctx.order.id)).details).deliveryBatches;

test('a batch’s status, driver and date, and notes are changed, and it is deleted after the question', async (t) => {
  const client = await signedInClient();
  t.after(() => client.close());
  const { page } = client;
  await openOrder(page, ctx.order);
  const [, second] = await batchesOnService();
  await page.getByText('批次 #2').click();
  await page.getByRole('heading', { name: '配送批次 #2' }).waitFor();

  await page.getByLabel('配送状态').selectOption({ label: '已送达' });
  await eventually(async () => (await batchesOnService())[1].status === 'delivered', { what: 'the new batch status' });
  await page.getByLabel('配送员').fill(' 王师傅 ');
  await page.getByLabel('配送日期').fill('2026-12-20');
  await page.getByRole('button', { name: '保存配送员和日期' }).click();
  await eventually(async () => (await batchesOnService())[1].deliveryDate === '2026-12-20', { what: 'the driver and date' });
  await page.getByLabel('批次备注').fill('放在仓库门口');
  await page.getByRole('button', { name: '保存备注' }).click();
  await eventually(async () => (await batchesOnService())[1].notes === '放在仓库门口', { what: 'the batch notes' });
  const changed = (await batchesOnService())[1];
  assert.deepEqual({ ...changed }, { ...second, status: 'delivered', driverName: '王师傅', deliveryPerson: '王师傅',
    deliveryDate: '2026-12-20', notes: '放在仓库门口' });
  const afterChanges = await ctx.service.order(ctx.order.id);
  assert.equal(afterChanges.items.length, 2, 'the full body carried the lines');
  assert.equal(JSON.parse(afterChanges.details).signedBy, '王建国');

  const questions = [];
  page.once('dialog', (dialog) => {
    questions.push(dialog.message());
    return dialog.dismiss();
  });
  await page.getByRole('button', { name: '删除批次' }).click();
  assert.deepEqual(questions, ['确定要删除这个配送批次吗？此操作不可撤销。']);
  assert.equal((await batchesOnService()).length, 2);
  page.once('dialog', (dialog) => dialog.accept());
  await page.getByRole('button', { name: '删除批次' }).click();
  await toastText(page, '配送批次已删除').waitFor();
  await page.getByRole('heading', { name: '订单详情' }).waitFor();
  assert.deepEqual((await batchesOnService()).map((b) => b.id), [JSON.parse(ctx.order.details).deliveryBatches[0].id]);
  assert.match(await page.getByText(/^配送批次 \(\d+\)$/).innerText(), /\(1\)/);
});

test('the delivery page lists the shop’s tasks and opens each one', async (t) => {
  const client = await signedInClient();
  t.after(() => client.close());
  const { page } = client;
  await page.locator('[data-nav-id="delivery"]').click();
  await page.getByTestId('task-list').waitFor();
  const cards = page.getByTestId('task-list').locator('.glass-card');
  assert.deepEqual(await cards.locator('p.font-bold').allInnerTexts(), ['DT0001', 'DT0002', 'DT0003', 'DT0004', 'DT0005']);
  // Each of the service's five statuses by its label.
  assert.deepEqual(await cards.locator('.badge').allInnerTexts(), ['已完成', '待配送', '配送中', '草稿', '配送失败']);
  for (const number of ['DT0002', 'DT0001']) {
    await page.getByText(number, { exact: true }).click();
    await page.getByTestId('task-number').filter({ hasText: number }).waitFor();
    assert.equal(await page.getByText('王师傅').first().isVisible(), true);
    await page.getByRole('button', { name: '返回' }).click();
    await page.getByTestId('task-list').waitFor();
  }
  await page.getByRole('button', { name: '全部任务' }).click();
  await page.getByRole('heading', { name: '配送任务' }).waitFor();
  assert.equal(await page.getByTestId('task-list').locator('.glass-card').count(), 5);
});
