// The inventory page, its stock movements and the low-stock page in the real
// shell against the stand-in.

import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';

import { openProductList, pictureLoaded, shopService, toast } from '../lib/products.mjs';
import { navColumn, signedInClient } from '../lib/session.mjs';
import { startStandin } from '../lib/standin.mjs';
import { eventually } from '../lib/wait.mjs';

let standin;
let service;

before(async () => {
  standin = await startStandin();
  service = shopService(standin);
});
after(() => standin?.stop());
beforeEach(async () => {
  await standin.control.reset();
  await service.signIn();
});

// The figures as a shop owner counts them from the service's list.
function expectedFigures(products) {
  const active = products.filter((p) => p.isActive);
  const stock = (p) => p.stock ?? 0;
  const low = active.filter((p) => stock(p) > 0 && stock(p) <= (p.stockAlert ?? 0)).length;
  const out = active.filter((p) => stock(p) === 0).length;
  const value = active.reduce((sum, p) => sum + stock(p) * (p.costPrice ?? 0), 0);
  return { low: String(low), out: String(out), value: `¥${Math.round(value).toLocaleString('zh-CN')}` };
}

const counters = async (page) => ({
  low: await page.getByTestId('counter-低库存').innerText(),
  out: await page.getByTestId('counter-已断货').innerText(),
  value: await page.getByTestId('counter-库存总值').innerText(),
});

const stockRow = (page, name) => page.getByRole('list', { name: '库存列表' }).locator('[data-product-id]', { hasText: name });
const rowNames = (page) =>
  page.getByRole('list', { name: '库存列表' }).locator('[data-product-id] p.truncate.font-bold').allInnerTexts();

async function openInventory(page) {
  await navColumn(page).entry('inventory').click();
  await page.getByRole('heading', { name: '库存管理' }).waitFor();
}

// Sets a product's stock in its row; a saved value takes the row out of edit mode.
async function adjust(page, name, text, { saved = true } = {}) {
  await stockRow(page, name).getByRole('button', { name: '调整' }).click();
  const field = page.getByLabel(`${name} 库存`);
  assert.ok(await field.evaluate((input) => input === document.activeElement), 'the field takes the focus');
  await field.fill(text);
  await field.press('Enter');
  if (saved) await field.waitFor({ state: 'detached' });
}

async function waitForCounters(page, want) {
  await page.waitForFunction(
    (w) => ['低库存', '已断货', '库存总值'].every((label, i) =>
      document.querySelector(`[data-testid="counter-${label}"]`)?.textContent === [w.low, w.out, w.value][i]),
    want,
  );
}

test('adjusting stock in place moves the counters, chips, list order, badge and low-stock page', async (t) => {
  const { page } = await signedInClient(t);
  await openInventory(page);
  assert.deepEqual(await counters(page), expectedFigures(await service.products()));
  const first = expectedFigures(await service.products());
  await page.getByRole('button', { name: `低库存 (${first.low})` }).waitFor();
  await page.getByRole('button', { name: `断货 (${first.out})` }).waitFor();
  assert.equal((await rowNames(page))[0], '小麦种子 济麦22', 'the list starts with the lowest stock');
  const badgeBefore = Number(await navColumn(page).badge.innerText());

  // Refused before anything is sent; the row stays in edit mode with the typed text.
  const from = (await standin.control.requests()).length;
  await adjust(page, '尿素', '-1', { saved: false });
  for (const text of ['-1', '', '-0.5']) {
    const field = page.getByLabel('尿素 库存');
    await field.fill(text);
    await field.press('Enter');
    await toast(page, 'info', '请输入有效库存数量').first().waitFor();
    assert.equal(await field.inputValue(), text);
  }
  assert.equal((await standin.control.requests()).slice(from).length, 0);
  await page.getByRole('button', { name: '取消' }).click();

  const urea = await service.product('尿素');
  await adjust(page, '尿素', '25.5');
  await adjust(page, '草甘膦除草剂', '0');
  const now = await service.products();
  await waitForCounters(page, expectedFigures(now));
  assert.deepEqual(await counters(page), expectedFigures(now));
  assert.equal(Number(first.low) - 1, Number(expectedFigures(now).low));
  await page.getByRole('button', { name: `低库存 (${expectedFigures(now).low})` }).waitFor();
  await page.getByRole('button', { name: `断货 (${expectedFigures(now).out})` }).click();
  assert.deepEqual(await rowNames(page), ['草甘膦除草剂', '小麦种子 济麦22']);
  await stockRow(page, '草甘膦除草剂').getByText('断货').waitFor();
  await navColumn(page).badge.getByText(String(badgeBefore), { exact: true }).waitFor();

  // Only the stock changed on the service.
  const adjusted = await service.product('尿素');
  assert.deepEqual(adjusted, { ...urea, stock: 25.5, updatedAt: adjusted.updatedAt });

  await page.getByRole('button', { name: '库存预警' }).click();
  await page.getByRole('heading', { name: '库存预警' }).waitFor();
  const alerts = page.getByRole('list', { name: '库存预警' });
  await alerts.getByText('草甘膦除草剂').waitFor();
  assert.equal(await alerts.getByText('尿素').count(), 0);
  const shown = (await alerts.getByRole('button').allInnerTexts()).length;
  await page.getByText(`STOCK ALERTS · ${shown} 件商品`).waitFor();
  await alerts.getByRole('button', { name: /草甘膦除草剂/ }).getByText('断货').waitFor();
  await alerts.getByRole('button', { name: /草甘膦除草剂/ }).click();
  await page.getByText('PRODUCT DETAIL').waitFor();
  await page.getByText('库存低于预警值 10').waitFor();

  await openProductList(page);
  await page.getByRole('button', { name: `${shown} 件预警` }).waitFor();
});

test('the movements tab loads once, filters, expands a record with vouchers, and reloads on demand', async (t) => {
  const { page } = await signedInClient(t);
  await openInventory(page);
  await adjust(page, '尿素', '26');
  await stockRow(page, '尿素').getByTestId('stock-figure').getByText('26', { exact: true }).waitFor();

  const loads = async () =>
    (await standin.control.requests()).filter((r) => r.path === '/api/stock-records').length;
  await page.getByRole('tab', { name: '出入库记录' }).click();
  const records = page.getByRole('list', { name: '出入库记录' });
  await records.getByRole('listitem').first().waitFor();
  assert.equal(await loads(), 1);
  assert.equal(await page.getByRole('button', { name: '刷新' }).isEnabled(), true);
  const newest = records.getByRole('listitem').first();
  await newest.getByText('尿素').waitFor();
  await newest.getByText('+6袋').waitFor();
  await newest.getByText('20 → 26袋').waitFor();
  await newest.getByText(/· 张店长/).waitFor();

  await page.getByRole('button', { name: '出库', exact: true }).click();
  const outgoing = await records.getByRole('listitem').allInnerTexts();
  assert.ok(outgoing.length > 0 && outgoing.every((text) => text.includes('出库') && /-\d/.test(text)), outgoing.join('|'));
  await page.getByRole('button', { name: '入库', exact: true }).click();
  // The supplier is shown but not searched.
  await page.getByPlaceholder('搜索商品、原因、操作人...').fill('金正大潍坊仓');
  await page.getByText('暂无出入库记录').waitFor();
  await page.getByPlaceholder('搜索商品、原因、操作人...').fill('复合肥');
  assert.equal(await records.getByRole('listitem').count(), 1);
  await page.getByPlaceholder('搜索商品、原因、操作人...').fill('进货');
  const withVouchers = records.getByRole('listitem').filter({ hasText: '复合肥 15-15-15' });
  await withVouchers.getByText('凭证 2').waitFor();
  await withVouchers.getByText('▼').waitFor();
  await withVouchers.getByRole('button', { expanded: false }).click();
  await withVouchers.getByText('批次号：B2026-11-01').waitFor();
  await withVouchers.getByText('凭证图片 (2)').waitFor();
  for (const alt of ['凭证1', '凭证2']) {
    const image = withVouchers.getByAltText(alt);
    await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await image.elementHandle());
    assert.ok(await pictureLoaded(image));
  }
  const popup = page.waitForEvent('popup');
  await withVouchers.getByAltText('凭证2').click();
  assert.match((await popup).url(), /\/minio\/cropvel-images\/images\/.+\/voucher-invoice\.png$/);
  await withVouchers.getByText('批次号：B2026-11-01').waitFor();

  // Expanding another record collapses the first.
  await page.getByPlaceholder('搜索商品、原因、操作人...').fill('');
  const other = records.getByRole('listitem').filter({ hasText: '手动喷雾器' });
  await other.getByRole('button', { expanded: false }).click();
  await other.getByText('批次号：B2026-12-07').waitFor();
  assert.equal(await withVouchers.getByText('批次号：B2026-11-01').count(), 0);

  await page.getByRole('tab', { name: '库存列表' }).click();
  await page.getByRole('tab', { name: '出入库记录' }).click();
  assert.equal(await page.getByRole('button', { name: '入库', exact: true }).getAttribute('aria-pressed'), 'true',
    'the tab keeps its chip');
  assert.equal(await loads(), 1, 'a loaded list is not asked for again when the tabs change');
  await page.getByRole('button', { name: '刷新' }).click();
  await eventually(async () => (await loads()) === 2, { what: 'the reload of the movements' });
});

test('an empty movements list offers loading again, and opening the tab again asks again', async (t) => {
  // The other sample shop has no movements yet.
  const { page } = await signedInClient(t, { email: 'other@sorv.test', password: 'sorv1234' });
  const loads = async () =>
    (await standin.control.requests()).filter((r) => r.path === '/api/stock-records').length;
  await standin.control.hold(['/stock-records']);
  await openInventory(page);
  await page.getByRole('tab', { name: '出入库记录' }).click();
  await page.getByText('加载中...').waitFor();
  assert.equal(await page.getByRole('button', { name: '刷新' }).isDisabled(), true);
  await standin.control.release();
  await page.getByText('暂无出入库记录').waitFor();
  assert.equal(await loads(), 1);

  await page.getByRole('tab', { name: '库存列表' }).click();
  await page.getByRole('tab', { name: '出入库记录' }).click();
  await eventually(async () => (await loads()) === 2, { what: 'a second load at the second opening' });
  await page.getByText('暂无出入库记录').waitFor();
  await page.getByRole('button', { name: '点击加载' }).click();
  await eventually(async () => (await loads()) === 3, { what: 'a load from the empty view' });
});
