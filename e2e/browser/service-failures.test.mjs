// How the client behaves when the service fails it: an answer that never
// comes, a service that cannot be reached, a token the service stops taking,
// and sign-in answers whose tokens are not text.

import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';

import { OWNER, navColumn, openClient, register, signIn, signInForm, waitForPull } from '../lib/session.mjs';
import { startStandin } from '../lib/standin.mjs';
import { eventually } from '../lib/wait.mjs';

const TIMEOUT_TEXT = '请求超时，请检查网络连接';
const UNREACHABLE_TEXT = '无法连接服务器，请检查网络连接';
// The page's requests give up after this long instead of 30 s.
const SHORT_TIMEOUT_MS = 1500;

let standin;
before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(async () => {
  if (!standin) standin = await startStandin();
  await standin.control.reset();
});

async function open(t, { timeoutMs } = {}) {
  const client = await openClient();
  t.after(() => client.close());
  if (timeoutMs) {
    await client.page.addInitScript((ms) => {
      window.__SORV_REQUEST_TIMEOUT_MS__ = ms;
    }, timeoutMs);
    await client.page.reload();
  }
  return client;
}

const authFile = (client) => client.shell.readJsonFile(client.shell.authFile);
const toast = (page, text) => page.getByRole('alert').filter({ hasText: text });
// The sign-in card's own error box, apart from any error toast still shown.
const formError = (page, text) => page.locator('form').getByRole('alert').getByText(text);

async function openCustomerForm(page) {
  await navColumn(page).entry('customers').click();
  await page.getByRole('button', { name: '新增客户' }).click();
  await page.getByPlaceholder('请输入客户姓名').fill('网络不好时的客户');
}

describe('an answer that never comes', () => {
  test('a held customer save fails with the time-out text and leaves no button disabled', async (t) => {
    const { page } = await open(t, { timeoutMs: SHORT_TIMEOUT_MS });
    await signIn(page);
    await waitForPull(page);
    await openCustomerForm(page);
    await standin.control.hold(['POST /customers']);
    await page.getByRole('button', { name: '保存客户' }).click();
    await standin.control.waitHeld(['POST /customers']);
    const cancel = page.getByRole('button', { name: '取消' });
    assert.equal(await cancel.isDisabled(), true, 'the form is busy while the request runs');
    await toast(page, `创建失败：${TIMEOUT_TEXT}`).waitFor({ timeout: SHORT_TIMEOUT_MS + 10000 });
    assert.equal(await page.getByRole('button', { name: '保存客户' }).isEnabled(), true);
    assert.equal(await cancel.isEnabled(), true);
  });

  test('a held sign-in shows the time-out text in place and lets the user try again', async (t) => {
    const { page } = await open(t, { timeoutMs: SHORT_TIMEOUT_MS });
    await standin.control.hold(['POST /auth/login']);
    await signIn(page);
    const form = signInForm(page);
    await page.getByRole('button', { name: '处理中...' }).waitFor();
    await formError(page, TIMEOUT_TEXT).waitFor({ timeout: SHORT_TIMEOUT_MS + 10000 });
    assert.equal(await form.submitSignIn.isEnabled(), true);
    await standin.control.release();
    await standin.control.reset();
    await form.submitSignIn.click();
    await navColumn(page).heading.waitFor();
  });
});

describe('an answer that comes slowly', () => {
  test('one that keeps coming for longer than the limit is read whole', async (t) => {
    const { page } = await open(t, { timeoutMs: SHORT_TIMEOUT_MS });
    // Both pulls of the sign-in take their products a few hundred bytes at a time.
    await standin.control.pace('GET /products', { pieceBytes: 300, everyMs: 150, times: 2 });
    await signIn(page);
    await waitForPull(page);
    await navColumn(page).entry('products').click();
    await page.getByText('复合肥', { exact: false }).first().waitFor();
    const paced = await eventually(async () => {
      const all = (await standin.control.paced()).filter((a) => a.route === 'GET /products');
      return all.length === 2 && all.every((answer) => answer.ended) && all;
    }, { what: 'both paced answers to end' });
    for (const answer of paced) assert.ok(answer.ms > SHORT_TIMEOUT_MS, `it came for ${answer.ms} ms`);
    assert.equal(await page.getByText(TIMEOUT_TEXT).count(), 0);
  });

  test('one that stops part way is cut off after the limit', async (t) => {
    const { page } = await open(t, { timeoutMs: SHORT_TIMEOUT_MS });
    await signIn(page);
    await waitForPull(page);
    await openCustomerForm(page);
    await standin.control.pace('POST /customers', { pieceBytes: 8, everyMs: 100, stopAfterBytes: 16 });
    await page.getByRole('button', { name: '保存客户' }).click();
    await toast(page, `创建失败：${TIMEOUT_TEXT}`).waitFor({ timeout: SHORT_TIMEOUT_MS + 10000 });
    const answer = (await standin.control.paced()).findLast((a) => a.route === 'POST /customers');
    assert.deepEqual([answer.bytes, answer.ended], [16, false], 'the answer had begun and never ended');
    assert.equal(await page.getByRole('button', { name: '保存客户' }).isEnabled(), true);
  });
});

describe('a service that cannot be reached', () => {
  test('sign-in and a page action say so in Chinese, not in the engine\'s words', async (t) => {
    const client = await open(t);
    const { page } = client;
    await signIn(page);
    await waitForPull(page);
    await openCustomerForm(page);
    await standin.stop();
    standin = null;
    await page.getByRole('button', { name: '保存客户' }).click();
    await toast(page, `创建失败：${UNREACHABLE_TEXT}`).waitFor({ timeout: 10000 });
    assert.equal(await page.getByRole('button', { name: '保存客户' }).isEnabled(), true);

    await navColumn(page).signOut.click();
    await signIn(page);
    await formError(page, UNREACHABLE_TEXT).waitFor({ timeout: 10000 });
    assert.equal(await page.getByText(/Failed to fetch|Load failed|NetworkError/).count(), 0);
  });
});

describe('a token the service stops taking', () => {
  const OTHER = { email: 'other@sorv.test', password: 'sorv1234' };
  const nameField = (page) => page.getByPlaceholder('请输入客户姓名');
  const phoneField = (page) => page.getByPlaceholder('手机或座机号码');

  const select = (shell, query) => shell.invoke('plugin:sql|select', { db: 'sqlite:sorv.db', query, values: [] });

  // Signed in and the pull written back, a customer half typed, and the save
  // meets a token the service no longer takes.
  async function refusedWhileTyping(client) {
    const { page, shell } = client;
    await signIn(page);
    await waitForPull(page);
    // The write-back of a pull is done once its time is noted.
    await eventually(async () => (await select(shell, "SELECT value FROM sync_meta WHERE key='last_synced_at'")).length > 0,
      { what: 'the write-back' });
    await navColumn(page).entry('customers').click();
    await page.getByRole('button', { name: '新增客户' }).click();
    await nameField(page).fill('过期后的客户');
    await phoneField(page).fill('13912345678');
    await standin.control.revokeTokens();
    await page.getByRole('button', { name: '保存客户' }).click();
    await formError(page, '登录已过期，请重新登录').waitFor({ timeout: 10000 });
    assert.equal(await navColumn(page).heading.isVisible(), false, 'the frame is out of sight');
    assert.equal(await nameField(page).isVisible(), false);
  }

  test('the first refusal signs out like the sign-out button, keeps the cache and says why', async (t) => {
    const client = await open(t);
    const { shell } = client;
    await refusedWhileTyping(client);
    const stored = await eventually(async () => {
      const file = await authFile(client);
      return file && !('token' in file) && file;
    }, { what: 'auth.json without a token' });
    assert.equal(stored.refresh_token, undefined);
    const token = (await standin.call('POST', '/auth/login', { body: { email: OWNER.email, password: OWNER.password } })).accessToken;
    const { customers } = await standin.call('GET', '/customers', { token });
    const [{ n }] = await select(shell, 'SELECT count(*) AS n FROM customers');
    assert.equal(n, customers.length, 'the cache is kept');
  });

  test('signing in again as the same user returns to the form with what was typed', async (t) => {
    const client = await open(t);
    const { page } = client;
    await refusedWhileTyping(client);
    await signIn(page);
    await navColumn(page).heading.waitFor();
    assert.equal(await page.getByText('登录已过期，请重新登录').count(), 0);
    assert.equal(await nameField(page).inputValue(), '过期后的客户');
    assert.equal(await phoneField(page).inputValue(), '13912345678');
    await page.getByRole('button', { name: '保存客户' }).click();
    await page.getByText('客户已创建').waitFor();
    const token = (await standin.call('POST', '/auth/login', { body: { email: OWNER.email, password: OWNER.password } })).accessToken;
    const { customers } = await standin.call('GET', '/customers', { token });
    assert.equal(customers.filter((c) => c.name === '过期后的客户' && c.phone === '13912345678').length, 1);
  });

  test('another user signing in gets the home page and a cache of their own', async (t) => {
    const client = await open(t);
    const { page, shell } = client;
    await refusedWhileTyping(client);
    const other = await standin.call('GET', '/auth/me', {
      token: (await standin.call('POST', '/auth/login', { body: OTHER })).accessToken,
    });
    await signIn(page, OTHER);
    await page.getByText('DASHBOARD OVERVIEW').waitFor();
    assert.equal(await nameField(page).count(), 0, 'the first user\'s form is gone');
    const owner = async () => (await shell.invoke('plugin:sql|select', {
      db: 'sqlite:sorv.db', query: "SELECT value FROM sync_meta WHERE key='user_id'", values: [],
    }))[0]?.value;
    await eventually(async () => (await owner()) === other.id, { what: 'the cache claimed for the other user' });
    await waitForPull(page);
    await navColumn(page).entry('customers').click();
    await page.getByText('还没有客户').or(page.getByRole('button', { name: '新增客户' })).first().waitFor();
    assert.equal(await page.getByText('王建国').count(), 0, 'the first shop\'s customers are not shown');
  });
});

describe('sign-in answers whose tokens are not text', () => {
  const NESTED = [[[['a', 'b'], ['c']], [['d']]], [[['e']]]];
  const CASES = [
    ['a sign-in whose token is a nested list', 'POST /auth/login', { accessToken: NESTED, refresh_token: 'r' }],
    ['a sign-in whose refresh token is an object', 'POST /auth/login', { accessToken: 'tk', refresh_token: { a: NESTED } }],
    ['a sign-in whose token is a number', 'POST /auth/login', { token: 12345 }],
    ['a registration whose token is an object', 'POST /auth/register', { accessToken: { value: 'tk' } }],
  ];
  for (const [name, route, answer] of CASES) {
    test(`${name} fails in place and stores nothing`, async (t) => {
      const client = await open(t);
      const { page } = client;
      await standin.control.answer(route, 200, answer);
      if (route.endsWith('login')) await signIn(page);
      else await register(page, { email: 'token.test@sorv.test', password: 'secret1', name: '测试' });
      await formError(page, '服务器返回的登录凭证无效').waitFor();
      const stored = await authFile(client);
      assert.equal(stored?.token, undefined);
      assert.equal(stored?.refresh_token, undefined);
      assert.equal(await navColumn(page).heading.count(), 0);
    });
  }

  test('a good sign-in still stores both tokens as text', async (t) => {
    const client = await open(t);
    await signIn(client.page, OWNER);
    await navColumn(client.page).heading.waitFor();
    const stored = await eventually(() => authFile(client), { what: 'auth.json' });
    assert.equal(typeof stored.token, 'string');
    assert.equal(typeof stored.refresh_token, 'string');
  });
});
