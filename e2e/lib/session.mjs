// One running client for a test: the real shell in development mode, a
// Chromium page on it, and helpers that act as a user would.

import { after } from 'node:test';

import { closeSharedBrowser, launchBrowser, sharedBrowserContext } from './browser.mjs';
import { startShell } from './shell.mjs';

export const OWNER = { email: 'owner@sorv.test', password: 'sorv1234', name: '张店长', phone: '13800000001' };

// Under node's test runner the clients of a test file share one Chromium,
// each in a context of its own, and the browser ends with the file; a script
// outside it (a benchmark) starts a browser per client.
const underTestRunner = Boolean(process.env.NODE_TEST_CONTEXT);
if (underTestRunner) after(closeSharedBrowser);

export async function openClient({ home, browserOptions } = {}) {
  const shell = await startShell({ home });
  let browser;
  try {
    browser = await (underTestRunner ? sharedBrowserContext : launchBrowser)(browserOptions);
    const page = await browser.page();
    await page.goto(shell.url);
    return {
      shell,
      browser,
      page,
      async close() {
        await browser.close();
        await shell.stop();
      },
    };
  } catch (error) {
    await browser?.close();
    await shell.stop();
    throw error;
  }
}

export const signInForm = (page) => ({
  email: page.getByPlaceholder('邮箱地址'),
  password: page.getByPlaceholder('密码（至少 6 位）'),
  name: page.getByPlaceholder('姓名 / 昵称 *'),
  shopName: page.getByPlaceholder('商铺名称（选填）'),
  phone: page.getByPlaceholder('手机号码（选填）'),
  signInTab: page.getByRole('tab', { name: '登录', exact: true }),
  registerTab: page.getByRole('tab', { name: '注册', exact: true }),
  alert: page.getByRole('alert'),
  submitSignIn: page.getByRole('button', { name: '邮箱登录' }),
  submitRegister: page.getByRole('button', { name: '立即注册' }),
});

export async function signIn(page, { email, password } = OWNER) {
  const form = signInForm(page);
  await form.email.fill(email);
  await form.password.fill(password);
  await form.submitSignIn.click();
}

export async function register(page, { email, password, name, shopName = '', phone = '' }) {
  const form = signInForm(page);
  await form.registerTab.click();
  await form.name.fill(name);
  if (shopName) await form.shopName.fill(shopName);
  if (phone) await form.phone.fill(phone);
  await form.email.fill(email);
  await form.password.fill(password);
  await form.submitRegister.click();
}

// The navigation column: present exactly while someone is signed in.
export const navColumn = (page) => ({
  heading: page.getByText('主要功能', { exact: true }),
  entry: (id) => page.locator(`[data-nav-id="${id}"]`),
  entryIds: () => page.locator('[data-nav-id]').evaluateAll((nodes) => nodes.map((n) => n.dataset.navId)),
  badge: page.locator('[data-nav-id="inventory"] [data-testid="nav-badge"]'),
  signOut: page.getByTitle('退出登录'),
  syncIdle: page.getByText('点击同步数据'),
  syncDone: page.getByText(/^上次同步 \d{2}:\d{2}$/),
});

export async function waitForPull(page, timeout = 60000) {
  await navColumn(page).syncDone.waitFor({ timeout });
}

// A signed-in client whose first pull has finished; closed when the test ends.
export async function signedInClient(t, account = OWNER) {
  const client = await openClient();
  t.after(() => client.close());
  await signIn(client.page, account);
  await waitForPull(client.page);
  return client;
}

// Reads `localStorage` of the page's origin.
export const localStorageItem = (page, key) => page.evaluate((k) => window.localStorage.getItem(k), key);
