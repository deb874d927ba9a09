// The stand-in's product side: stock movements on every stock change,
// recognition, and product pictures that the app's pages can load.

import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';

import { productCreateBody, productUpdateBody } from '../lib/serviceBodies.mjs';
import { createStandin } from './app.mjs';
import { solidPng } from './png.mjs';
import { RECOGNISED_PRODUCT } from './routes/assist.mjs';
import { SAMPLE_OWNER, seedSample } from './sample.mjs';

let standin;
let base;
let token;

before(async () => {
  standin = createStandin({ host: '127.0.0.1', port: 0, quiet: true });
  base = await standin.listen();
});
after(() => standin.close());
beforeEach(async () => {
  seedSample(standin.store);
  token = (await call('POST', '/api/auth/login', { body: SAMPLE_OWNER })).json.accessToken;
});

async function call(method, path, { body, headers = {}, auth = true } = {}) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: {
      ...(body !== undefined ? { 'Content-Type': 'application/json' } : {}),
      ...(auth && token ? { Authorization: `Bearer ${token}` } : {}),
      ...headers,
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, headers: response.headers, json: text ? JSON.parse(text) : null };
}

const products = async () => (await call('GET', '/api/products')).json.products;
const movements = async () => (await call('GET', '/api/stock-records')).json.records;
const putStock = (product, stock) => call('PUT', `/api/products/${product.id}`, {
  body: productUpdateBody(product, { stock }),
});

test('each stock change is recorded newest first with its direction, amounts, operator and time', async () => {
  const product = (await products()).find((p) => p.name === '尿素');
  const cases = [
    { stock: 26, type: 'INCREMENT', quantity: 6, before: 20, after: 26 },
    { stock: 21.5, type: 'DECREMENT', quantity: 4.5, before: 26, after: 21.5 },
    { stock: 0, type: 'DECREMENT', quantity: 21.5, before: 21.5, after: 0 },
  ];
  for (const c of cases) {
    const startedAt = Date.now();
    const { status } = await putStock(product, c.stock);
    assert.equal(status, 200);
    const [newest] = await movements();
    assert.deepEqual(
      [newest.productId, newest.productName, newest.operationType, newest.quantity, newest.beforeQuantity,
        newest.afterQuantity, newest.unit, newest.totalAmount, newest.operatedBy],
      [product.id, '尿素', c.type, c.quantity, c.before, c.after, '袋', c.quantity * 96, '张店长'],
      `stock ${c.before} → ${c.stock}`,
    );
    assert.ok(newest.timestamp >= startedAt && newest.timestamp <= Date.now(), 'stamped in milliseconds');
  }
});

test('an update that leaves the stock alone records nothing', async () => {
  const [product] = await products();
  const before = (await movements()).length;
  await call('PUT', `/api/products/${product.id}`, { body: productUpdateBody(product, { name: '改名不改库存' }) });
  assert.equal((await movements()).length, before);
});

test('a new product with stock is recorded as stock in', async () => {
  await call('POST', '/api/products', { body: productCreateBody({ name: '新到磷肥', price: 50, unit: '袋', stock: 40, costPrice: 30 }) });
  const [newest] = await movements();
  assert.deepEqual([newest.productName, newest.operationType, newest.quantity, newest.beforeQuantity,
    newest.afterQuantity, newest.reason], ['新到磷肥', 'INCREMENT', 40, 0, 40, '新建商品']);
});

test('the sample movements include vouchers that are served and batch numbers', async () => {
  const withVouchers = (await movements()).filter((r) => r.voucherImages.length > 0);
  assert.ok(withVouchers.length >= 2);
  assert.ok(withVouchers.every((r) => r.batchNumber));
  for (const key of withVouchers.flatMap((r) => r.voucherImages)) {
    const image = await fetch(`${base}/minio/cropvel-images/${key}`);
    assert.equal(image.status, 200, key);
    assert.equal(image.headers.get('content-type'), 'image/png');
  }
});

test('recognition answers the same record for any picture and refuses a body without a picture', async () => {
  const pictures = [solidPng(4, 4, [1, 2, 3]), solidPng(9, 3, [200, 10, 10])];
  for (const picture of pictures) {
    const { status, json } = await call('POST', '/api/ai/recognize-product', { body: { image: picture.toString('base64') } });
    assert.equal(status, 200);
    assert.deepEqual({ name: json.name, spec: json.spec, brand: json.brand, category: json.category, unit: json.unit },
      RECOGNISED_PRODUCT);
  }
  const refused = [
    [{}, '请求字段不正确：缺少字段 image'],
    [{ image: '' }, '缺少图片'],
    [{ image: null }, '请求字段不正确：image 应为 text'],
    [{ image: 'data:image/png;base64,AAAA' }, '图片必须是 Base64 文本'],
    [{ image: 42 }, '请求字段不正确：image 应为 text'],
  ];
  for (const [body, message] of refused) {
    const { status, json } = await call('POST', '/api/ai/recognize-product', { body });
    assert.deepEqual([status, json.message], [400, message], JSON.stringify(body));
  }
  assert.equal((await call('POST', '/api/ai/recognize-product', { body: { image: 'AAAA' }, auth: false })).status, 401);
});

test('a product picture is stored under the shop and served to the app with CORS, to no other page', async () => {
  const [product] = await products();
  const picture = solidPng(8, 8, [20, 184, 166]);
  const form = new FormData();
  form.append('file', new Blob([picture], { type: 'image/png' }), '货架.png');
  const upload = await fetch(`${base}/api/upload/product/${product.id}`, {
    method: 'POST', headers: { Authorization: `Bearer ${token}`, Origin: 'sorv://app' }, body: form,
  });
  assert.equal(upload.status, 200);
  assert.equal(upload.headers.get('access-control-allow-origin'), 'sorv://app');
  const { url, path } = await upload.json();
  assert.equal(url, `${base}/minio/cropvel-images/${path}`);
  assert.match(path, new RegExp(`^products/[^/]+/${product.id}-[0-9a-f-]+\\.png$`));
  for (const [origin, allowed] of [['sorv://app', 'sorv://app'], ['http://127.0.0.1:1420', 'http://127.0.0.1:1420'],
    ['https://evil.example', null]]) {
    const image = await fetch(url, { headers: { Origin: origin } });
    assert.equal(image.headers.get('access-control-allow-origin'), allowed, origin);
    assert.deepEqual(Buffer.from(await image.arrayBuffer()), picture);
  }
  const empty = new FormData();
  empty.append('file', new Blob([], { type: 'image/png' }), 'empty.png');
  const refused = await fetch(`${base}/api/upload/product/${product.id}`, {
    method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: empty,
  });
  assert.deepEqual([refused.status, (await refused.json()).message], [400, '上传文件为空']);
});
