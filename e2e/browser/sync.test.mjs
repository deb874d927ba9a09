// The pull of the three lists, the cache it fills through the real SQL
// service, what the pages show until the first one ends, and the low-stock
// count of the navigation column and the home page.

import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';

import { OWNER, navColumn, openClient, signIn } from '../lib/session.mjs';
import { productCreateBody } from '../lib/serviceBodies.mjs';
import { startStandin } from '../lib/standin.mjs';
import { eventually } from '../lib/wait.mjs';

const LISTS = ['/products', '/customers', '/orders'];
let standin;
before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(() => standin.control.reset());

const serviceCall = (...args) => standin.call(...args);

const ownerToken = async () => (await serviceCall('POST', '/auth/login', { body: { email: OWNER.email, password: OWNER.password } })).accessToken;
const isLow = (p) => (p.stock ?? 0) <= (p.stockAlert ?? 0);

async function cachedCount(shell, table) {
  const rows = await shell.invoke('plugin:sql|select', {
    db: 'sqlite:sorv.db',
    query: `SELECT count(*) AS n FROM ${table}`,
    values: [],
  });
  return rows[0].n;
}

// The write-back runs after the lists are shown; it is done when every row is
// stored and the time of the pull is noted.
async function waitForWriteBack(shell, products) {
  await eventually(async () => {
    const meta = await shell.invoke('plugin:sql|select', {
      db: 'sqlite:sorv.db',
      query: 'SELECT value FROM sync_meta WHERE key=?',
      values: ['last_synced_at'],
    });
    return meta.length === 1 && (await cachedCount(shell, 'products')) === products.length;
  }, { timeoutMs: 20000, what: 'the cache write-back' });
}

test('the lists are pulled, cached, and shown from the cache after a reload while the pull is held', async (t) => {
  const client = await openClient();
  t.after(() => client.close());
  const { page, shell } = client;
  const token = await ownerToken();
  const { products } = await serviceCall('GET', '/products', { token });
  assert.ok(products.some((p) => !p.isActive && isLow(p)), 'the sample has an inactive low product');
  assert.ok(products.some((p) => p.stockAlert == null && !isLow(p)), 'and one without a threshold');

  await standin.control.clearRequests();
  await signIn(page);
  const nav = navColumn(page);
  await nav.syncDone.waitFor({ timeout: 15000 });
  const listGets = await eventually(async () => {
    const gets = (await standin.control.requests()).filter((r) => r.method === 'GET' && LISTS.includes(r.path.slice(4)));
    return gets.length >= 2 * LISTS.length && gets;
  }, { what: 'both pulls of the sign-in' });
  for (const list of LISTS) {
    const asked = listGets.filter((r) => r.path === `/api${list}`);
    assert.equal(asked.length, 2, `${list}: one pull of the root and one of the home page`);
    assert.ok(asked.every((r) => r.authorized));
  }
  await nav.badge.getByText(String(products.filter(isLow).length), { exact: true }).waitFor();
  await waitForWriteBack(shell, products);
  assert.equal(await cachedCount(shell, 'customers'), (await serviceCall('GET', '/customers', { token })).customers.length);
  assert.equal(await cachedCount(shell, 'orders'), (await serviceCall('GET', '/orders', { token })).orders.length);

  // Records the cache cannot know yet tell the cached lists from the pulled ones.
  await serviceCall('POST', '/products', { token, body: productCreateBody({ name: '新到货磷肥', price: 88, unit: '袋', stock: 0 }) });
  await serviceCall('POST', '/customers', { token, body: { name: '新来的客户', phone: '13911112222' } });
  await standin.control.hold(LISTS);
  await page.reload();
  await standin.control.waitHeld(LISTS);
  await page.getByText('同步中...').waitFor();
  const cachedLow = products.filter((p) => p.isActive && isLow(p)).length;
  await nav.badge.getByText(String(cachedLow), { exact: true }).waitFor();
  await nav.entry('customers').click();
  await page.getByText('王建国').first().waitFor();
  assert.equal(await page.getByText('新来的客户').count(), 0, 'the new customer only comes with the pull');

  await standin.control.release();
  await page.getByText('新来的客户').first().waitFor({ timeout: 15000 });
  await nav.badge.getByText(String(products.filter(isLow).length + 1), { exact: true }).waitFor();
  await nav.syncDone.waitFor();
});

// Each list page with the text it shows when it has nothing.
const EMPTY_LISTS = [
  ['orders', '暂无订单数据'],
  ['products', '暂无商品数据'],
  ['customers', '还没有客户'],
  ['inventory', '暂无商品数据'],
];

test('until the first pull of an empty cache ends the pages show their loading state, not that they have nothing', async (t) => {
  const client = await openClient();
  t.after(() => client.close());
  const { page } = client;
  const nav = navColumn(page);
  const loading = page.getByText('加载数据中...');
  const token = await ownerToken();
  const { products } = await serviceCall('GET', '/products', { token });

  await standin.control.hold(LISTS);
  await signIn(page);
  await standin.control.waitHeld(LISTS);
  await loading.waitFor();
  assert.equal(await page.getByText('暂无订单', { exact: true }).count(), 0);
  for (const [entry, empty] of EMPTY_LISTS) {
    await nav.entry(entry).click();
    await loading.waitFor();
    assert.equal(await page.getByText(empty, { exact: true }).count(), 0, `${entry} says "${empty}" before the pull`);
  }

  await standin.control.release();
  await page.getByText(products.find((p) => p.isActive).name, { exact: true }).first().waitFor({ timeout: 15000 });
  assert.equal(await loading.count(), 0);

  // The home page's banner counts the low products as the badge does.
  const low = products.filter(isLow).length;
  await nav.entry('home').click();
  await page.getByText(`有 ${low} 件商品库存不足，请及时补货`).waitFor({ timeout: 15000 });
  await nav.badge.getByText(String(low), { exact: true }).waitFor();
});

test('a first pull that fails ends the loading state: the pages then say that they have nothing', async (t) => {
  for (const list of LISTS) await standin.control.failNext('GET', list, { status: 503, message: '服务维护中', times: 2 });
  const client = await openClient();
  t.after(() => client.close());
  const { page } = client;
  const nav = navColumn(page);
  await signIn(page);
  await page.getByText('暂无订单', { exact: true }).waitFor({ timeout: 15000 });
  for (const [entry, empty] of EMPTY_LISTS) {
    await nav.entry(entry).click();
    await page.getByText(empty, { exact: true }).waitFor();
    assert.equal(await page.getByText('加载数据中...').count(), 0, `${entry} still loading`);
  }
});

test('the low-stock badge caps at "99+" in the wide layout', async (t) => {
  const seeded = await standin.control.seed({ products: 1000, customers: 10, orders: 10 });
  assert.equal(seeded.products, 1000);
  const token = await ownerToken();
  const { products } = await serviceCall('GET', '/products', { token });
  assert.ok(products.filter(isLow).length > 99);
  const client = await openClient();
  t.after(() => client.close());
  await signIn(client.page);
  await navColumn(client.page).badge.getByText('99+', { exact: true }).waitFor({ timeout: 15000 });
});
