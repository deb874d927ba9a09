// Adding, editing and deleting products in the real shell against the
// stand-in: the picture goes through the file input, recognition fills the
// form, the picture is uploaded and served back, and the cache follows.

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, beforeEach, test } from 'node:test';

import {
  PHOTO,
  formField,
  openProductList,
  pictureLoaded,
  productCards,
  shopService,
  toast,
} from '../lib/products.mjs';
import { navColumn, signedInClient } from '../lib/session.mjs';
import { startStandin } from '../lib/standin.mjs';

let standin;
let service;
// A picture the service refuses to store: its upload fails.
const EMPTY_PICTURE = path.join(tmpdir(), `sorv-empty-picture-${process.pid}.png`);

before(async () => {
  standin = await startStandin();
  service = shopService(standin);
  await writeFile(EMPTY_PICTURE, Buffer.alloc(0));
});
after(() => standin?.stop());
beforeEach(async () => {
  await standin.control.reset();
  await service.signIn();
});

const requestsSince = async (from) =>
  (await standin.control.requests()).slice(from).map((r) => `${r.method} ${r.path}`);

async function openAddForm(page) {
  await openProductList(page);
  await page.getByRole('button', { name: '新增商品' }).click();
  await page.getByRole('heading', { name: '新增商品' }).waitFor();
}

async function openEditForm(page, name) {
  await openProductList(page);
  await productCards(page).filter({ hasText: name }).click();
  await page.getByRole('heading', { name }).waitFor();
  await page.getByRole('button', { name: '编辑' }).click();
  await page.getByRole('heading', { name: '编辑商品' }).waitFor();
}

test('a product added with a picture: recognition fills the form, the saved product heads the list with its served picture', async (t) => {
  const { page } = await signedInClient(t);
  await openAddForm(page);
  assert.deepEqual(
    [await formField(page, '单位').inputValue(), await formField(page, '分类').inputValue(),
      await formField(page, '库存预警值').inputValue()],
    ['袋', 'PESTICIDE', '10'],
  );

  await page.getByRole('button', { name: 'AI 识别商品信息' }).waitFor({ state: 'detached' });
  await page.getByTestId('picture-input').setInputFiles(PHOTO);
  assert.ok(await pictureLoaded(page.getByAltText('商品图片预览')));
  await page.getByRole('button', { name: 'AI 识别商品信息' }).click();
  await page.waitForFunction(() => document.querySelector('input[name="name"]')?.value === '液体水溶肥');
  assert.deepEqual(
    await Promise.all(['规格', '品牌', '分类', '单位'].map((label) => formField(page, label).inputValue())),
    ['10L', '史丹利', 'FERTILIZER', '桶'],
  );

  await formField(page, '销售价 (元)').fill('56.8');
  await formField(page, '成本价 (元)').fill('42');
  await formField(page, '初始库存').fill('30.9');
  const from = (await standin.control.requests()).length;
  await page.getByRole('button', { name: '保存', exact: true }).click();

  await page.getByRole('heading', { name: '商品管理' }).waitFor();
  const head = productCards(page).first();
  await head.getByText('液体水溶肥').waitFor();
  const thumbnail = head.getByRole('img', { name: '液体水溶肥' });
  await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await thumbnail.elementHandle());

  const saved = await service.product('液体水溶肥');
  const shop = await service.shop();
  assert.match(saved.imageUrl, new RegExp(`^products/${shop.id}/${saved.id}-[0-9a-f-]+\\.png$`));
  assert.equal(await thumbnail.getAttribute('src'), `${standin.origin}/minio/cropvel-images/${saved.imageUrl}`);
  assert.deepEqual(
    [saved.sellPrice, saved.costPrice, saved.stock, saved.stockAlert, saved.unit, saved.category, saved.brand,
      saved.specification, saved.isActive],
    [56.8, 42, 30, 10, '桶', 'FERTILIZER', '史丹利', '10L', true],
  );
  assert.deepEqual((await requestsSince(from)).filter((r) => !r.startsWith('GET ')), [
    'POST /api/products',
    `POST /api/upload/product/${saved.id}`,
    `PUT /api/products/${saved.id}`,
  ]);
});

test('a blank name is refused before anything is sent', async (t) => {
  const { page } = await signedInClient(t);
  await openAddForm(page);
  await formField(page, '商品名称 *').fill('   ');
  const from = (await standin.control.requests()).length;
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await toast(page, 'info', '请输入商品名称').waitFor();
  assert.deepEqual(await requestsSince(from), []);
  await page.getByRole('heading', { name: '新增商品' }).waitFor();
});

test('a picture chosen and removed again is not uploaded', async (t) => {
  const { page } = await signedInClient(t);
  await openAddForm(page);
  await page.getByTestId('picture-input').setInputFiles(PHOTO);
  await page.getByRole('button', { name: '移除图片' }).click();
  await page.getByText('点击上传图片').waitFor();
  await page.getByText('支持 JPG、PNG').waitFor();
  await formField(page, '商品名称 *').fill('无图商品');
  const from = (await standin.control.requests()).length;
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await productCards(page).first().getByText('无图商品').waitFor();
  assert.ok((await requestsSince(from)).every((r) => !r.includes('/upload/')));
  assert.equal((await service.product('无图商品')).imageUrl, null);
});

test('a failed picture upload still creates the product, says so, and opens the list', async (t) => {
  const { page } = await signedInClient(t);
  await openAddForm(page);
  await page.getByTestId('picture-input').setInputFiles(EMPTY_PICTURE);
  await formField(page, '商品名称 *').fill('上传失败的商品');
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await toast(page, 'info', '商品已创建，图片上传失败：上传失败 (400)').waitFor();
  await page.getByRole('heading', { name: '商品管理' }).waitFor();
  await productCards(page).first().getByText('上传失败的商品').waitFor();
  const saved = await service.product('上传失败的商品');
  assert.equal(saved.imageUrl, null);
});

test('editing keeps decimals and the untouched picture, and the detail page shows the answer', async (t) => {
  const { page } = await signedInClient(t);
  const before = await service.product('草甘膦除草剂');
  assert.ok(before.imageUrl, 'the sample product has a picture');
  await openEditForm(page, '草甘膦除草剂');
  assert.deepEqual(
    await Promise.all(['商品名称 *', '规格', '单位', '品牌', '分类', '销售价 (元)', '成本价 (元)', '当前库存', '库存预警值']
      .map((label) => formField(page, label).inputValue())),
    ['草甘膦除草剂', '500ml', '瓶', '绿丰', 'PESTICIDE', '18', '12', '48', '10'],
  );
  assert.equal(await formField(page, '商品名称 *').getAttribute('placeholder'), null);
  assert.ok(await pictureLoaded(page.getByAltText('商品图片预览')));

  await formField(page, '商品名称 *').fill(' 草甘膦除草剂 41% ');
  await formField(page, '当前库存').fill('47.5');
  await formField(page, '库存预警值').fill('12.5');
  await formField(page, '品牌').fill('新安');
  await formField(page, '条形码').fill('6901234567892');
  await page.getByRole('button', { name: '保存', exact: true }).click();

  await page.getByRole('heading', { name: '草甘膦除草剂 41%' }).waitFor();
  await page.getByText('PRODUCT DETAIL').waitFor();
  await page.getByText('新安').waitFor();
  const after = await service.product('草甘膦除草剂 41%');
  assert.deepEqual(
    [after.id, after.stock, after.stockAlert, after.brand, after.barcode, after.imageUrl, after.sellPrice, after.costPrice],
    [before.id, 47.5, 12.5, '新安', '6901234567892', before.imageUrl, 18, 12],
  );
  await page.getByText('6901234567892').waitFor();
});

test('removing the picture and saving without another clears it', async (t) => {
  const { page } = await signedInClient(t);
  await openEditForm(page, '草甘膦除草剂');
  await page.getByRole('button', { name: '移除图片' }).click();
  await page.getByText('点击更换图片').waitFor();
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await page.getByText('PRODUCT DETAIL').waitFor();
  assert.equal((await service.product('草甘膦除草剂')).imageUrl, '');
  assert.equal(await page.locator('img[alt="草甘膦除草剂"]').count(), 0);
});

test('on the edit form a failing upload stops the save and changes nothing', async (t) => {
  const { page } = await signedInClient(t);
  const before = await service.product('尿素');
  await openEditForm(page, '尿素');
  await page.getByRole('button', { name: 'AI 识别商品信息' }).waitFor({ state: 'detached' });
  await page.getByTestId('picture-input').setInputFiles(EMPTY_PICTURE);
  await formField(page, '销售价 (元)').fill('999');
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await toast(page, 'error', '保存失败：上传失败 (400)').waitFor();
  await page.getByRole('heading', { name: '编辑商品' }).waitFor();
  assert.deepEqual(await service.product('尿素'), before);
});

test('on the edit form an update refused after the upload leaves the product as it was, in the list too', async (t) => {
  const { page } = await signedInClient(t);
  const before = await service.product('尿素');
  await standin.control.failNext('PUT', `/products/${before.id}`, { status: 503, message: '服务器繁忙' });
  await openEditForm(page, '尿素');
  await page.getByTestId('picture-input').setInputFiles(PHOTO);
  await formField(page, '销售价 (元)').fill('120');
  const from = (await standin.control.requests()).length;
  await page.getByRole('button', { name: '保存', exact: true }).click();
  await toast(page, 'error', '保存失败：服务器繁忙').waitFor();
  assert.deepEqual((await requestsSince(from)).filter((r) => !r.startsWith('GET ')),
    [`POST /api/upload/product/${before.id}`, `PUT /api/products/${before.id}`]);
  await page.getByRole('heading', { name: '编辑商品' }).waitFor();
  assert.deepEqual(await service.product('尿素'), before);
  await openProductList(page);
  await productCards(page).filter({ hasText: '尿素' }).getByText('¥115.00').waitFor();
});

test('recognition on the edit form asks for a chosen picture first', async (t) => {
  const { page } = await signedInClient(t);
  await openEditForm(page, '草甘膦除草剂');
  const from = (await standin.control.requests()).length;
  await page.getByRole('button', { name: 'AI 识别商品信息' }).click();
  await toast(page, 'info', '请先上传商品图片').waitFor();
  assert.deepEqual(await requestsSince(from), []);
});

test('deleting asks first; a deleted product is gone, also from the cache after a reload', async (t) => {
  const { page } = await signedInClient(t);
  await openProductList(page);
  await productCards(page).filter({ hasText: '尿素' }).click();
  await page.getByRole('heading', { name: '尿素' }).waitFor();

  let asked = '';
  page.once('dialog', (dialog) => {
    asked = dialog.message();
    return dialog.dismiss();
  });
  const from = (await standin.control.requests()).length;
  await page.getByRole('button', { name: '删除' }).click();
  assert.equal(asked, '确定删除《尿素》？此操作不可恢复。');
  assert.deepEqual(await requestsSince(from), []);
  await page.getByRole('heading', { name: '尿素' }).waitFor();

  page.once('dialog', (dialog) => dialog.accept());
  await page.getByRole('button', { name: '删除' }).click();
  await page.getByRole('heading', { name: '商品管理' }).waitFor();
  assert.equal(await productCards(page).filter({ hasText: '尿素' }).count(), 0);
  assert.equal(await service.product('尿素'), undefined);

  // With the pull held, the lists after a reload are the cache's.
  const lists = ['/products', '/customers', '/orders'];
  await standin.control.hold(lists);
  await page.reload();
  await standin.control.waitHeld(lists);
  await openProductList(page);
  await productCards(page).filter({ hasText: '复合肥 15-15-15' }).waitFor();
  assert.equal(await productCards(page).filter({ hasText: '尿素' }).count(), 0);
  await standin.control.release();
  await navColumn(page).syncDone.waitFor({ timeout: 15000 });
});
