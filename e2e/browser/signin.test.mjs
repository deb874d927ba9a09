// Signing in, registering and signing out in the real shell, and what the
// shell keeps of it in "auth.json".

import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';

import { screenshot } from '../lib/browser.mjs';
import { OWNER, navColumn, openClient, register, signIn, signInForm, waitForPull } from '../lib/session.mjs';
import { makeHome } from '../lib/shell.mjs';
import { startStandin } from '../lib/standin.mjs';
import { eventually } from '../lib/wait.mjs';

let standin;
before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(() => standin.control.reset());

const apiRequests = async () => (await standin.control.requests()).filter((r) => r.path.startsWith('/api/'));
const authFile = (client) => client.shell.readJsonFile(client.shell.authFile);

async function open(t, options) {
  const client = await openClient(options);
  t.after(() => client.close());
  return client;
}

describe('sign-in page', () => {
  test('a fresh start shows the sign-in page and asks the service nothing', async (t) => {
    const { page } = await open(t);
    const form = signInForm(page);
    await form.submitSignIn.waitFor();
    assert.equal(await page.title(), 'Sorv农资商户');
    await page.getByText('AGRICULTURAL MERCHANT PLATFORM').waitFor();
    assert.equal(await form.registerTab.isVisible(), true);
    assert.equal(await navColumn(page).heading.count(), 0, 'no navigation column while signed out');
    await screenshot(page, 'signin');
    assert.deepEqual(await apiRequests(), []);
  });

  test('signing in reaches the home page with the navigation column and stores both tokens', async (t) => {
    const client = await open(t);
    const { page } = client;
    await signIn(page);
    const nav = navColumn(page);
    await nav.heading.waitFor();
    assert.equal(await nav.entry('home').getAttribute('aria-current'), 'page');
    await page.getByText(OWNER.name, { exact: true }).first().waitFor();
    const stored = await eventually(authFile.bind(null, client), { what: 'auth.json with a token' });
    assert.equal(typeof stored.token, 'string');
    assert.equal(typeof stored.refresh_token, 'string');
    await waitForPull(page);
    await screenshot(page, 'home-light');
  });

  test('a refused sign-in shows the service\'s message and stores nothing', async (t) => {
    const client = await open(t);
    await signIn(client.page, { email: OWNER.email, password: 'not-the-password' });
    const form = signInForm(client.page);
    await client.page.getByRole('alert').getByText('邮箱或密码错误').waitFor();
    assert.equal(await form.submitSignIn.isEnabled(), true);
    assert.equal((await authFile(client))?.token, undefined);
  });

  test('registration signs the new user in and stores only the token', async (t) => {
    const client = await open(t);
    const { page } = client;
    await register(page, { email: 'new.user@sorv.test', password: 'secret1', name: '新店主', shopName: '新农资店' });
    await navColumn(page).heading.waitFor();
    await page.getByText('新店主', { exact: true }).first().waitFor();
    const stored = await eventually(authFile.bind(null, client), { what: 'auth.json with a token' });
    assert.deepEqual(Object.keys(stored), ['token']);
    const sent = (await apiRequests()).find((r) => r.path === '/api/auth/register');
    assert.ok(sent, 'the registration reached the service');
  });
});

describe('sign-out and the stored sign-in', () => {
  test('the column\'s sign-out returns to the sign-in page and forgets the tokens', async (t) => {
    const client = await open(t);
    const { page } = client;
    await signIn(page);
    const nav = navColumn(page);
    await nav.heading.waitFor();
    await eventually(async () => (await authFile(client))?.token, { what: 'stored token' });
    await nav.signOut.click();
    await signInForm(page).submitSignIn.waitFor();
    assert.equal(await nav.heading.count(), 0);
    const stored = await eventually(async () => {
      const file = await authFile(client);
      return file && !('token' in file) && file;
    }, { what: 'auth.json without a token' });
    assert.equal(stored.refresh_token, undefined);
    const logout = (await apiRequests()).find((r) => r.method === 'POST' && r.path === '/api/auth/logout');
    assert.equal(logout?.authorized, true);
  });

  test('a stored token signs in at the next start; once refused it lands on the sign-in page', async (t) => {
    const home = await makeHome();
    t.after(() => home.remove());
    const first = await openClient({ home });
    try {
      await signIn(first.page);
      await navColumn(first.page).heading.waitFor();
      await eventually(async () => (await authFile(first))?.token, { what: 'stored token' });
    } finally {
      await first.close();
    }

    const second = await openClient({ home });
    try {
      await navColumn(second.page).heading.waitFor();
    } finally {
      await second.close();
    }

    await standin.control.revokeTokens();
    await standin.control.clearRequests();
    const third = await openClient({ home });
    try {
      await signInForm(third.page).submitSignIn.waitFor();
      const stored = await eventually(async () => {
        const file = await authFile(third);
        return file && !('token' in file) && file;
      }, { what: 'auth.json cleared' });
      assert.equal(stored.refresh_token, undefined);
      const paths = (await apiRequests()).map((r) => r.path);
      assert.deepEqual(paths, ['/api/auth/me'], 'only the refused check, and no load or pull');
    } finally {
      await third.close();
    }
  });
});
