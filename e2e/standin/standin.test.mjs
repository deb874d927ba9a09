// The stand-in answers the way the client expects the merchant service to.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { after, before, beforeEach, describe, test } from 'node:test';

import { orderUpdateBody, productUpdateBody } from '../lib/serviceBodies.mjs';
import { createStandin } from './app.mjs';
import { PLAIN } from './forms.mjs';
import { SAMPLE_OWNER, seedSample } from './sample.mjs';

let standin;
let base;

before(async () => {
  standin = createStandin({ host: '127.0.0.1', port: 0, quiet: true });
  base = await standin.listen();
});
after(() => standin.close());
beforeEach(() => {
  seedSample(standin.store);
  standin.forms.reset();
  standin.refusals.length = 0;
});

async function call(method, path, { token, body, headers = {} } = {}) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: {
      ...(body !== undefined ? { 'Content-Type': 'application/json' } : {}),
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
      ...headers,
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, headers: response.headers, json: text ? JSON.parse(text) : null };
}

async function signIn(account = SAMPLE_OWNER) {
  const { status, json } = await call('POST', '/api/auth/login', { body: account });
  assert.equal(status, 200);
  return json.accessToken;
}

describe('accounts and tokens', () => {
  test('every business endpoint refuses a request without a valid token', async () => {
    const paths = [['GET', '/api/auth/me'], ['GET', '/api/products'], ['GET', '/api/customers'],
      ['GET', '/api/orders'], ['GET', '/api/tasks'], ['GET', '/api/shops/my'], ['GET', '/api/stock-records'],
      ['POST', '/api/feedback'], ['POST', '/api/upload/image']];
    for (const [method, path] of paths) {
      for (const token of [undefined, 'not-a-token']) {
        const { status } = await call(method, path, { token });
        assert.equal(status, 401, `${method} ${path} with ${token}`);
      }
    }
  });

  test('sign-in trims the address, answers accessToken and refresh_token, and sign-out revokes', async () => {
    const { json } = await call('POST', '/api/auth/login', {
      body: { email: `  ${SAMPLE_OWNER.email} `, password: SAMPLE_OWNER.password },
    });
    assert.ok(json.accessToken && json.refresh_token);
    const me = await call('GET', '/api/auth/me', { token: json.accessToken });
    assert.equal(me.json.displayName, '张店长');
    assert.equal(typeof me.json.createdAt, 'number');
    assert.equal(me.json.passwordHash, undefined);
    assert.equal((await call('POST', '/api/auth/logout', { token: json.accessToken })).status, 200);
    assert.equal((await call('GET', '/api/auth/me', { token: json.accessToken })).status, 401);
  });

  test('wrong password and invalid registrations are refused with a message', async () => {
    const cases = [
      ['/api/auth/login', { email: SAMPLE_OWNER.email, password: 'wrong-one' }, 400],
      ['/api/auth/register', { email: 'abc', password: 'secret1', displayName: 'A' }, 400],
      ['/api/auth/register', { email: 'a@b.c', password: '12345', displayName: 'A' }, 400],
      ['/api/auth/register', { email: SAMPLE_OWNER.email, password: 'secret1', displayName: 'A' }, 409],
    ];
    for (const [path, body, expected] of cases) {
      const { status, json } = await call('POST', path, { body });
      assert.equal(status, expected, JSON.stringify(body));
      assert.ok(json.message);
    }
  });

  test('a new account gets an empty shop of its own', async () => {
    const { status, json } = await call('POST', '/api/auth/register', {
      body: { email: 'new@sorv.test', password: 'secret1', displayName: '新用户', businessName: '新店' },
    });
    assert.equal(status, 201);
    const shop = await call('GET', '/api/shops/my', { token: json.accessToken });
    assert.equal(shop.json.name, '新店');
    assert.deepEqual((await call('GET', '/api/products', { token: json.accessToken })).json.products, []);
  });

  test('revoking all tokens refuses the tokens issued before', async () => {
    const token = await signIn();
    await call('POST', '/__test/revoke-tokens', { body: {} });
    assert.equal((await call('GET', '/api/products', { token })).status, 401);
  });
});

describe('CORS', () => {
  const cases = [
    ['sorv://app', true],
    ['http://127.0.0.1:1420', true],
    ['http://localhost:5173', true],
    ['http://127.0.0.1.evil.test', false],
    ['https://localhost:1420', false],
    ['null', false],
  ];
  for (const [origin, allowed] of cases) {
    test(`origin ${origin} is ${allowed ? 'echoed' : 'refused'}`, async () => {
      const preflight = await fetch(`${base}/api/products`, {
        method: 'OPTIONS',
        headers: { Origin: origin, 'Access-Control-Request-Method': 'GET',
          'Access-Control-Request-Headers': 'authorization,content-type' },
      });
      assert.equal(preflight.status, allowed ? 204 : 403);
      const answer = await call('GET', '/api/products', { headers: { Origin: origin } });
      assert.equal(answer.status, 401);
      assert.equal(answer.headers.get('access-control-allow-origin'), allowed ? origin : null);
    });
  }

  test('the test controls refuse requests that come from a page', async () => {
    const { status } = await call('POST', '/__test/revoke-tokens', { body: {}, headers: { Origin: 'sorv://app' } });
    assert.equal(status, 403);
  });
});

describe('records in the service form', () => {
  test('lists carry camelCase keys; products and orders hold ISO text times, customers milliseconds', async () => {
    const token = await signIn();
    const { products } = (await call('GET', '/api/products', { token })).json;
    const { customers } = (await call('GET', '/api/customers', { token })).json;
    const { orders } = (await call('GET', '/api/orders', { token })).json;
    assert.deepEqual(new Set(products.map((p) => p.category)),
      new Set(['PESTICIDE', 'FERTILIZER', 'SEED', 'TOOL', 'FEED', 'OTHER']));
    assert.ok(products.some((p) => p.stock <= (p.stockAlert ?? 0)));
    for (const record of [...products, ...orders]) assert.match(record.createdAt, /^\d{4}-\d\d-\d\dT.*Z$/);
    for (const customer of customers) assert.equal(typeof customer.createdAt, 'number');
    const withDetails = orders.find((o) => o.details);
    const details = JSON.parse(withDetails.details);
    assert.ok(details.deliveryBatches.length && details.restockRecords.length && details.returnRecords.length);
    assert.ok(orders.every((o) => o.items.length > 0 && o.status === o.status.toUpperCase()));
  });

  test('the shops do not see each other\'s records', async () => {
    const owner = await signIn();
    const other = await signIn({ email: 'other@sorv.test', password: 'sorv1234' });
    const [first] = (await call('GET', '/api/products', { token: owner })).json.products;
    assert.equal((await call('GET', `/api/products/${first.id}`, { token: other })).status, 404);
    assert.equal((await call('DELETE', `/api/products/${first.id}`, { token: other })).status, 404);
    assert.equal((await call('GET', '/api/products', { token: other })).json.products.length, 2);
  });
});

describe('changes', () => {
  test('a product created from the client body reads back with its service keys', async () => {
    const token = await signIn();
    const body = { id: 'p-1', name: '新农药', price: 12, unit: '瓶', category: 'PESTICIDE',
      stock: 7, productCode: '6900001', costPrice: 8, updatedAt: Date.now(), brand: '绿丰', stockAlert: 3 };
    const { status, json } = await call('POST', '/api/products', { token, body });
    assert.equal(status, 201);
    assert.deepEqual([json.sellPrice, json.barcode, json.brand, json.stockAlert, json.category],
      [12, '6900001', '绿丰', 3, 'PESTICIDE']);
    assert.match(json.updatedAt, /Z$/);
    assert.equal((await call('POST', '/api/products', { token, body })).status, 409);
  });

  test('a stock change through an update is recorded as a movement; brand and threshold stay', async () => {
    const token = await signIn();
    const [product] = (await call('GET', '/api/products', { token })).json.products;
    const body = productUpdateBody(product, { stock: product.stock + 5, costPrice: null });
    delete body.brand;
    delete body.stockAlert;
    const { json } = await call('PUT', `/api/products/${product.id}`, { token, body });
    assert.equal(json.stock, product.stock + 5);
    assert.equal(json.brand, product.brand);
    assert.equal(json.stockAlert, product.stockAlert);
    assert.equal(json.costPrice, null, 'a null in the update body clears the value');
    const { records } = (await call('GET', '/api/stock-records', { token })).json;
    assert.deepEqual([records[0].productId, records[0].beforeQuantity, records[0].afterQuantity],
      [product.id, product.stock, product.stock + 5]);
  });

  test('orders: snake_case create, status-only change, full update and a broken details document', async () => {
    const token = await signIn();
    const { customers } = (await call('GET', '/api/customers', { token })).json;
    const { products } = (await call('GET', '/api/products', { token })).json;
    const created = await call('POST', '/api/orders', { token, body: {
      customer_id: customers[0].id, status: 'pending', payment_status: 'partial', total_amount: 36, paid_amount: 10,
      items: [{ product_id: products[0].id, product_name: products[0].name, quantity: 2, unit_price: 18,
        cost_price: 12, subtotal: 36 }],
    } });
    assert.equal(created.status, 201);
    assert.deepEqual([created.json.status, created.json.paymentStatus], ['PENDING', 'PARTIAL']);
    assert.match(created.json.orderNumber, /^SO\d{12}$/);
    const id = created.json.id;
    const statusOnly = await call('PUT', `/api/orders/${id}`, { token, body: { status: 'cancelled' } });
    assert.deepEqual([statusOnly.json.status, statusOnly.json.totalAmount], ['CANCELLED', 36]);
    const whole = orderUpdateBody(created.json, {
      status: 'CONFIRMED', paymentStatus: 'PAID', paidAmount: 36, notes: '改', customerPhone: null,
      details: JSON.stringify({ deliveryBatches: [], other: 1 }),
      items: [{ id: created.json.items[0].id, productId: products[0].id, productName: products[0].name, price: 20,
        quantity: 3, unit: '瓶' }],
    });
    const full = await call('PUT', `/api/orders/${id}`, { token, body: whole });
    assert.equal(full.status, 200);
    assert.equal(full.json.items[0].subtotal, 60);
    assert.equal(full.json.items[0].costPrice, 12, 'what the line held before stays');
    assert.equal(full.json.customerPhone, null, 'a null in the whole body clears the value');
    assert.equal(JSON.parse(full.json.details).other, 1);
    const broken = await call('PUT', `/api/orders/${id}`, { token, body: { ...whole, details: '{not json' } });
    assert.equal(broken.status, 400);
    const elsewhere = await call('PUT', `/api/orders/${id}`, { token, body: { ...whole, id: 'another' } });
    assert.equal(elsewhere.status, 400);
  });

  test('an order\'s public page answers without a token, with the order\'s typed text escaped', async () => {
    const token = await signIn();
    const [order] = (await call('GET', '/api/orders', { token })).json.orders;
    await call('PUT', `/api/orders/${order.id}`, { token, body: orderUpdateBody(order, { customerName: '<b>王</b>' }) });
    const response = await fetch(`${base}/order/${order.id}`);
    assert.equal(response.status, 200);
    assert.match(response.headers.get('content-type'), /^text\/html/);
    const text = await response.text();
    assert.ok(text.includes(order.orderNumber) && text.includes('&lt;b&gt;王&lt;/b&gt;') && !text.includes('<b>王'), text);
    assert.equal((await fetch(`${base}/order/no-such-order`)).status, 404);
  });

  test('an uploaded picture is served back under the image store with a safe key', async () => {
    const token = await signIn();
    const bytes = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 4]);
    const form = new FormData();
    form.append('file', new Blob([bytes], { type: 'image/jpeg' }), '../../etc/avatar.jpg');
    const response = await fetch(`${base}/api/upload/image`, {
      method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: form,
    });
    const { url, path } = await response.json();
    assert.ok(url.startsWith(`${base}/minio/cropvel-images/images/`));
    assert.ok(!path.includes('..') && path.endsWith('-avatar.jpg'));
    const image = await fetch(url);
    assert.equal(image.headers.get('content-type'), 'image/jpeg');
    assert.deepEqual(Buffer.from(await image.arrayBuffer()), bytes);
  });
});

describe('test controls and downloads', () => {
  test('a held list answers only after its release', async () => {
    const token = await signIn();
    await call('POST', '/__test/hold', { body: { paths: ['/products'] } });
    let answered = false;
    const pending = call('GET', '/api/products', { token }).then((r) => {
      answered = true;
      return r;
    });
    const customers = await call('GET', '/api/customers', { token });
    assert.equal(customers.status, 200);
    while ((await call('GET', '/__test/held')).json.held['/products'] !== 1) await new Promise((r) => setTimeout(r, 10));
    assert.equal(answered, false);
    await call('POST', '/__test/release', { body: {} });
    assert.equal((await pending).status, 200);
  });

  test('a planned failure answers its status and message as often as asked, for its method and path only', async () => {
    const token = await signIn();
    const planned = await call('POST', '/__test/fail', { body: { method: 'post', path: '/customers', status: 503, message: '服务维护中', times: 2 } });
    assert.equal(planned.status, 200);
    assert.equal((await call('GET', '/api/customers', { token })).status, 200);
    const before = (await call('GET', '/api/customers', { token })).json.customers.length;
    for (let i = 0; i < 2; i += 1) {
      const refused = await call('POST', '/api/customers', { token, body: { name: '新客户' } });
      assert.deepEqual([refused.status, refused.json], [503, { message: '服务维护中' }]);
    }
    assert.equal((await call('GET', '/api/customers', { token })).json.customers.length, before);
    assert.equal((await call('POST', '/api/customers', { token, body: { name: '新客户' } })).status, 201);
    for (const body of [{ path: '/customers' }, { method: 'GET', path: 'customers' }, { method: 'GET', path: '/x', status: 200 }]) {
      assert.equal((await call('POST', '/__test/fail', { body })).status, 400, JSON.stringify(body));
    }
  });

  test('a "*" segment of a planned failure stands for any one segment', async () => {
    const token = await signIn();
    const { orders } = (await call('GET', '/api/orders', { token })).json;
    await call('POST', '/__test/fail', { body: { method: 'GET', path: '/orders/*', status: 503, message: '维护中', times: 2 } });
    const answers = [(await call('GET', '/api/orders', { token })).status];
    answers.push((await call('PUT', `/api/orders/${orders[0].id}`, { token, body: { status: 'confirmed' } })).status);
    for (let i = 0; i < 3; i += 1) answers.push((await call('GET', `/api/orders/${orders[i].id}`, { token })).status);
    assert.deepEqual(answers, [200, 200, 503, 503, 200]);
  });

  test('a held write answers only after its release, and holds no other method', async () => {
    const token = await signIn();
    await call('POST', '/__test/hold', { body: { paths: ['POST /customers'] } });
    assert.equal((await call('GET', '/api/customers', { token })).status, 200, 'GET is not held');
    const pending = call('POST', '/api/customers', { token, body: { name: '等待中的客户' } });
    while ((await call('GET', '/__test/held')).json.held['POST /customers'] !== 1) {
      await new Promise((r) => setTimeout(r, 10));
    }
    await call('POST', '/__test/release', { body: {} });
    assert.equal((await pending).status, 201);
  });

  test('a replaced answer stands in for the route until reset', async () => {
    const bad = { accessToken: [[['nested']]], refresh_token: { deep: true } };
    const set = await call('POST', '/__test/answer', { body: { route: 'POST /auth/login', status: 200, body: bad } });
    assert.equal(set.status, 200);
    assert.deepEqual((await call('POST', '/api/auth/login', { body: SAMPLE_OWNER })).json, bad);
    await call('POST', '/__test/reset', { body: {} });
    assert.equal(typeof (await call('POST', '/api/auth/login', { body: SAMPLE_OWNER })).json.accessToken, 'string');
    for (const route of ['/auth/login', 'FETCH /auth/login', 7]) {
      assert.equal((await call('POST', '/__test/answer', { body: { route } })).status, 400, String(route));
    }
  });

  test('seeding fills the owner\'s shop with the asked numbers of records', async () => {
    await call('POST', '/__test/seed', { body: { products: 300, customers: 200, orders: 100 } });
    const token = await signIn();
    assert.equal((await call('GET', '/api/products', { token })).json.products.length, 300);
    assert.equal((await call('GET', '/api/customers', { token })).json.customers.length, 200);
    assert.equal((await call('GET', '/api/orders', { token })).json.orders.length, 100);
  });

  test('the update manifest points at an installer whose digest it states', async () => {
    const manifest = await (await fetch(`${base}/velta/app/version-win.json`)).json();
    assert.equal(manifest.version, '1.4.3');
    const installer = Buffer.from(await (await fetch(manifest.url)).arrayBuffer());
    assert.equal(installer.length, manifest.size);
    assert.equal(createHash('sha256').update(installer).digest('hex'), manifest.sha256);
  });
});

describe('the contract of the request bodies', () => {
  async function firstOrder(token) {
    const [order] = (await call('GET', '/api/orders', { token })).json.orders;
    return order;
  }

  test('a body outside the contract is refused with the keys at fault, and kept for the tests', async () => {
    const token = await signIn();
    const order = await firstOrder(token);
    const [product] = (await call('GET', '/api/products', { token })).json.products;
    const whole = orderUpdateBody(order);
    const line = { product_id: product.id, product_name: product.name, quantity: 1, unit_price: 2, cost_price: 1,
      subtotal: 2 };
    const create = { customer_id: order.customerId, status: 'pending', payment_status: 'unpaid', total_amount: 2,
      paid_amount: 0, items: [line] };
    const cases = [
      ['POST', '/api/orders', { ...create, customer_id: undefined, customerId: order.customerId },
        ['未知字段 customerId', '缺少字段 customer_id']],
      ['POST', '/api/orders', { ...create, status: 'PENDING' }, ['status 应为']],
      ['POST', '/api/orders', { ...create, items: [{ ...line, unitPrice: 2, unit_price: undefined }] },
        ['未知字段 items[0].unitPrice', '缺少字段 items[0].unit_price']],
      ['PUT', `/api/orders/${order.id}`, { ...whole, customer_phone: '1' }, ['未知字段 customer_phone']],
      ['PUT', `/api/orders/${order.id}`, { ...whole, status: 'cancelled' }, ['status 应为']],
      ['PUT', `/api/orders/${order.id}`, { ...whole, details: undefined }, ['缺少字段 details']],
      ['PUT', `/api/orders/${order.id}`, { status: 'CANCELLED' }, ['status 应为']],
      ['PUT', `/api/orders/${order.id}`, { notes: '只改备注' }, ['缺少字段 id', '缺少字段 items']],
      ['PUT', `/api/products/${product.id}`, productUpdateBody(product, { price: '12' }), ['price 应为 number']],
      ['PUT', `/api/products/${product.id}`, productUpdateBody(product, { sell_price: 12 }), ['未知字段 sell_price']],
      ['POST', '/api/customers', { name: '新客户', tags: ['vip'] }, ['未知字段 tags']],
      ['PUT', `/api/customers/${order.customerId}`, { shop_name: '店' }, ['未知字段 shop_name']],
      ['POST', '/api/auth/logout', { token: 'x' }, ['未知字段 token']],
      ['DELETE', `/api/orders/${order.id}`, { reason: 'x' }, ['未知字段 reason']],
      ['POST', '/api/feedback', { content: 'x', platform: 'Linux', category: 'bug', images: [1] }, ['images[0] 应为 text']],
    ];
    for (const [method, path, body, problems] of cases) {
      const { status, json } = await call(method, path, { token, body: JSON.parse(JSON.stringify(body)) });
      assert.equal(status, 400, `${method} ${path} ${JSON.stringify(body)}`);
      for (const problem of problems) assert.ok(json.message.includes(problem), `${json.message} names ${problem}`);
    }
    assert.equal(standin.refusals.length, cases.length);
    assert.deepEqual(standin.refusals[0].refused, ['未知字段 customerId', '缺少字段 customer_id']);
    const { refusals } = (await call('POST', '/__test/refusals/take', { body: {} })).json;
    assert.equal(refusals.length, cases.length);
    assert.equal(standin.refusals.length, 0, 'taking empties the list');
  });

  test('the keys the client adds where it was left to choose are taken', async () => {
    const token = await signIn();
    const order = await firstOrder(token);
    const [product] = (await call('GET', '/api/products', { token })).json.products;
    const changed = await call('PUT', `/api/orders/${order.id}`, { token,
      body: orderUpdateBody(order, { deliveryDate: '2027-01-02' }) });
    assert.equal(changed.json.deliveryDate, '2027-01-02');
    const billing = orderUpdateBody(order);
    delete billing.customerPhone;
    delete billing.address;
    assert.equal((await call('PUT', `/api/orders/${order.id}`, { token, body: billing })).status, 200,
      'the billing form leaves out phone and address');
    const product2 = await call('PUT', `/api/products/${product.id}`, { token,
      body: productUpdateBody(product, { brand: '新牌', stockAlert: 2, productCode: '123' }) });
    assert.deepEqual([product2.json.brand, product2.json.stockAlert, product2.json.barcode], ['新牌', 2, '123']);
    const shop = (await call('GET', '/api/shops/my', { token })).json;
    assert.equal((await call('PUT', `/api/shops/${shop.id}`, { token, body: { name: shop.name, description: '新' } })).status, 200);
    assert.equal(standin.refusals.length, 0);
  });

  test('an upload carries its file and nothing else', async () => {
    const token = await signIn();
    const form = new FormData();
    form.append('file', new Blob([Buffer.from([1, 2, 3])], { type: 'image/png' }), 'a.png');
    form.append('shopId', 'x');
    const response = await fetch(`${base}/api/upload/image`, { method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: form });
    assert.equal(response.status, 400);
    assert.match((await response.json()).message, /未知表单项 shopId/);
  });
});

describe('answer forms', () => {
  const setForms = (forms) => call('POST', '/__test/forms', { body: forms });

  test('records take each form, and the records control keeps the service form', async () => {
    const token = await signIn();
    const plain = (await call('GET', '/api/products', { token })).json.products;
    const urea = plain.find((p) => p.name === '尿素');
    const read = async (forms) => {
      await setForms({ ...PLAIN, ...forms });
      return (await call('GET', '/api/products', { token })).json;
    };
    const snake = (await read({ keys: 'snake' })).products.find((p) => p.id === urea.id);
    assert.deepEqual([snake.sell_price, snake.stock_alert, snake.is_active, 'sellPrice' in snake], [115, 20, true, false]);
    // Every key of a snake_case record is one the client reads: a line's picture is its `image_url`.
    const pictured = (await call('GET', '/__test/records/orders')).json.orders
      .find((o) => o.items.some((i) => i.productImageUrl));
    const [line] = (await call('GET', `/api/orders/${pictured.id}`, { token })).json.items
      .filter((i) => i.product_id === pictured.items.find((held) => held.productImageUrl).productId);
    assert.deepEqual([line.image_url, 'product_image_url' in line], [plain[0].imageUrl, false]);
    const bare = await read({ lists: 'bare' });
    assert.ok(Array.isArray(bare) && bare.length === plain.length);
    const text = (await read({ numbers: 'text' })).products.find((p) => p.id === urea.id);
    assert.deepEqual([text.sellPrice, text.stock, text.isActive], ['115', '20', true]);
    const sparse = (await read({ optional: 'left-out' })).products;
    assert.ok(sparse.every((p) => Object.values(p).every((v) => v !== null && v !== '') && p.isActive !== true));
    assert.equal(sparse.find((p) => p.name === '散装谷子').sellPrice, undefined, 'the sample has a product without a price');
    assert.equal((await call('GET', '/__test/records/products')).json.products.length, 13);
  });

  test('the details document comes as text or as an object, its own keys unchanged', async () => {
    const token = await signIn();
    await setForms({ details: 'object', keys: 'snake' });
    const { orders } = (await call('GET', '/api/orders', { token })).json;
    const held = orders.find((o) => o.details);
    assert.equal(typeof held.details, 'object');
    assert.ok(Array.isArray(held.details.deliveryBatches), 'the document keeps its camelCase keys');
    assert.ok(held.payment_status && held.order_number);
  });

  test('the sign-in answer names its token under the other key the client reads', async () => {
    await setForms({ keys: 'snake', numbers: 'text' });
    const { json } = await call('POST', '/api/auth/login', { body: SAMPLE_OWNER });
    assert.equal(typeof json.token, 'string');
    assert.equal(json.access_token, undefined);
    assert.equal(typeof json.refresh_token, 'string');
    assert.equal((await call('GET', '/api/auth/me', { token: json.token })).json.created_at.length > 0, true);
  });

  test('an error has each body form, a 401 too', async () => {
    const wrong = { email: SAMPLE_OWNER.email, password: 'wrong-one' };
    const cases = [
      ['message', 'application/json', '{"message":"邮箱或密码错误"}'],
      ['msg', 'application/json', '{"msg":"邮箱或密码错误"}'],
      ['error', 'application/json', '{"error":"邮箱或密码错误"}'],
      ['detail', 'application/json', '{"detail":"邮箱或密码错误"}'],
      ['html', 'text/html', /^<!DOCTYPE html>.*<p>邮箱或密码错误<\/p>/],
      ['empty', 'application/json', ''],
    ];
    for (const [errors, type, body] of cases) {
      await setForms({ errors });
      for (const [path, options, status] of [['/api/auth/login', { body: wrong }, 400], ['/api/products', {}, 401]]) {
        const response = await fetch(`${base}${path}`, {
          method: options.body ? 'POST' : 'GET', headers: { 'Content-Type': 'application/json' },
          body: options.body && JSON.stringify(options.body),
        });
        assert.equal(response.status, status);
        assert.ok(response.headers.get('content-type').startsWith(type), errors);
        const text = await response.text();
        if (status === 400) {
          if (body instanceof RegExp) assert.match(text, body);
          else assert.equal(text, body);
        }
      }
    }
    const control = await call('POST', '/__test/forms', { body: { errors: 'xml' } });
    assert.deepEqual([control.status, typeof control.json.message], [400, 'string'], 'the controls answer plainly');
  });

  test('the routes whose answer the client can do without answer 204, the others keep their body', async () => {
    const token = await signIn();
    await setForms({ noContent: true });
    const [order] = (await call('GET', '/api/orders', { token })).json.orders;
    const changed = await call('PUT', `/api/orders/${order.id}`, { token, body: { status: 'confirmed' } });
    assert.deepEqual([changed.status, changed.json], [204, null]);
    assert.equal((await call('DELETE', `/api/orders/${order.id}`, { token })).status, 204);
    const created = await call('POST', '/api/customers', { token, body: { name: '新客户' } });
    assert.equal(created.status, 201);
    assert.equal(created.json.name, '新客户');
  });
});
