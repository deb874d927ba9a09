// The customer pages against the real shell, its SQL service and the
// stand-in: what a save does on the service, in the cache and on screen when
// the service refuses, when only the cache fails, when a field is emptied,
// and with a region outside the five choices; and the long customer list.

import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';

import { OWNER, navColumn, openClient, signIn, waitForPull } from '../lib/session.mjs';
import { startStandin } from '../lib/standin.mjs';

let standin;
before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(() => standin.control.reset());

async function serviceCall(method, path, body) {
  const login = await fetch(`${standin.origin}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: OWNER.email, password: OWNER.password }),
  });
  const { accessToken } = await login.json();
  const response = await fetch(`${standin.origin}/api${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${accessToken}` },
    body: body && JSON.stringify(body),
  });
  return response.json();
}

const serviceCustomers = async () => (await serviceCall('GET', '/customers')).customers;
const sql = (shell, query, values = []) => shell.invoke('plugin:sql|select', { db: 'sqlite:sorv.db', query, values });
const cachedCustomer = async (shell, id) => (await sql(shell, 'SELECT * FROM customers WHERE id=?', [id]))[0];

async function signedIn(t) {
  const client = await openClient();
  t.after(() => client.close());
  await signIn(client.page);
  await waitForPull(client.page);
  return client;
}

const toast = (page, type, text) => page.locator(`[data-toast-type="${type}"]`, { hasText: text });

async function openNewCustomerForm(page) {
  await navColumn(page).entry('customers').click();
  await page.getByRole('button', { name: '新增客户' }).click();
}

test('a customer whose cache row cannot be written is still created once, opened, and the user told', async (t) => {
  const { page, shell } = await signedIn(t);
  // The cache refuses every new customer row, as a full disk or a locked file would.
  await shell.invoke('plugin:sql|execute', {
    db: 'sqlite:sorv.db',
    query: "CREATE TRIGGER refuse_customers BEFORE INSERT ON customers BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
    values: [],
  });
  await openNewCustomerForm(page);
  await page.getByPlaceholder('请输入客户姓名').fill('缓存失败的客户');
  await page.getByRole('button', { name: '保存客户' }).click();

  await toast(page, 'info', '已保存，本地缓存未更新').waitFor();
  await page.getByText('客户详情').waitFor();
  assert.equal(await page.getByText(/创建失败/).count(), 0);
  const created = (await serviceCustomers()).filter((c) => c.name === '缓存失败的客户');
  assert.equal(created.length, 1);
  assert.equal(await cachedCustomer(shell, created[0].id), undefined);

  // The list already holds it; nobody has a reason to save it a second time.
  await navColumn(page).entry('customers').click();
  await customerRow(page, '缓存失败的客户').waitFor();
});

test('a create the service refuses changes nothing and keeps the form', async (t) => {
  const { page, shell } = await signedIn(t);
  const before = await serviceCustomers();
  await openNewCustomerForm(page);
  await page.getByPlaceholder('请输入客户姓名').fill('被拒绝的客户');
  await standin.control.failNext('POST', '/customers', { status: 503, message: '服务维护中' });
  await page.getByRole('button', { name: '保存客户' }).click();

  await toast(page, 'error', '创建失败：服务维护中').waitFor();
  assert.equal(await page.getByPlaceholder('请输入客户姓名').inputValue(), '被拒绝的客户');
  assert.equal((await serviceCustomers()).length, before.length);
  assert.equal((await sql(shell, "SELECT id FROM customers WHERE name='被拒绝的客户'")).length, 0);
});

// A row of the customer list, found by a text only that customer's row holds.
const customerRow = (page, text) => page.locator('.page-container .item-row', { hasText: text });

async function openEdit(page, name) {
  await navColumn(page).entry('customers').click();
  await customerRow(page, name).click();
  await page.getByRole('button', { name: '编辑' }).click();
}

test('emptied fields are cleared on the service, in the cache and on screen', async (t) => {
  const wang = (await serviceCustomers()).find((c) => c.name === '王建国');
  await serviceCall('PUT', `/customers/${wang.id}`, { notes: '只买有机肥' });
  const { page, shell } = await signedIn(t);

  await openEdit(page, '王建国');
  const fields = ['手机或座机号码', '送货地址', '种植作物、常购商品等'].map((p) => page.getByPlaceholder(p));
  assert.deepEqual(await Promise.all(fields.map((f) => f.inputValue())), [wang.phone, wang.address, '只买有机肥']);
  for (const field of fields) await field.fill('');
  await page.getByRole('button', { name: '保存修改' }).click();

  await toast(page, 'success', '客户信息已保存').waitFor();
  await page.getByText('未留电话').waitFor();
  await page.getByText('未填写地址').waitFor();
  assert.equal(await page.getByText('只买有机肥').count(), 0);
  const stored = (await serviceCustomers()).find((c) => c.id === wang.id);
  assert.deepEqual([stored.phone, stored.address, stored.notes], ['', '', '']);
  const cached = await cachedCustomer(shell, wang.id);
  assert.deepEqual([cached.phone, cached.address, cached.notes], ['', '', '']);

  // A pull brings the service's record; the fields stay empty.
  await navColumn(page).entry('home').click();
  await waitForPull(page);
  await openEdit(page, '王建国');
  assert.equal(await page.getByPlaceholder('手机或座机号码').inputValue(), '');
});

const regionChoice = (page, name) => page.locator('button[aria-pressed]', { hasText: name });

test('a stored region outside the five shows as a chosen choice and is kept unless another is picked', async (t) => {
  const { page } = await signedIn(t);
  const li = (await serviceCustomers()).find((c) => c.name === '李秀英');
  assert.equal(li.region, '青州市');

  await openEdit(page, '李秀英');
  assert.equal(await regionChoice(page, '青州市').getAttribute('aria-pressed'), 'true');
  await page.getByPlaceholder('送货地址').fill('青州市谭坊镇新址');
  await page.getByRole('button', { name: '保存修改' }).click();
  await toast(page, 'success', '客户信息已保存').waitFor();
  assert.equal((await serviceCustomers()).find((c) => c.id === li.id).region, '青州市');

  await page.getByRole('button', { name: '编辑' }).click();
  await regionChoice(page, '邻县').click();
  assert.equal(await regionChoice(page, '青州市').getAttribute('aria-pressed'), 'false');
  await page.getByRole('button', { name: '保存修改' }).click();
  await toast(page, 'success', '客户信息已保存').waitFor();
  assert.equal((await serviceCustomers()).find((c) => c.id === li.id).region, '邻县');
});

test('a long customer list draws only the rows in sight and is still whole to the mouse, the wheel and the keyboard', async (t) => {
  await standin.control.seed({ customers: 2000, orders: 10000 });
  const { page } = await signedIn(t);
  const customers = await serviceCustomers();
  const last = customers.at(-1);
  const orders = (await serviceCall('GET', '/orders')).orders.filter((o) => o.customerId === last.id);

  await navColumn(page).entry('customers').click();
  const rows = page.locator('ul[aria-label="客户列表"] > li');
  await rows.first().waitFor();
  const drawn = await rows.count();
  assert.ok(drawn > 5 && drawn < 60, `${drawn} rows drawn of 2000`);
  assert.equal(await rows.first().getAttribute('aria-setsize'), '2000');

  // The wheel: the page scrolls over the list's full height and the last customer comes into sight.
  await page.locator('.page-container').evaluate((el) => {
    el.scrollTop = el.scrollHeight;
  });
  await customerRow(page, last.phone).waitFor();
  assert.ok((await rows.count()) < 60);

  // The keyboard: from the first row, End goes to the last and Tab leaves the list after it.
  await page.locator('.page-container').evaluate((el) => {
    el.scrollTop = 0;
  });
  await page.locator('li[aria-posinset="1"] [role="button"]').focus();
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => document.activeElement.closest('li')?.getAttribute('aria-posinset'));
  assert.equal(focused, '2000');
  await page.keyboard.press('Enter');
  await page.getByText('客户详情').waitFor();
  await page.getByText(last.phone).waitFor();

  // The search finds a customer far down the list, with its own order count.
  await navColumn(page).entry('customers').click();
  await page.getByPlaceholder('搜索姓名、电话或地址').fill(last.phone);
  await rows.first().waitFor();
  assert.equal(await rows.count(), 1);
  await rows.first().getByText(`${orders.length} 笔订单`).waitFor();
});
