// Appearance and navigation choices made on the settings page: applied at
// once, kept by the shell ("settings.json") or local storage, and in force
// again after a reload.

import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';

import { screenshot } from '../lib/browser.mjs';
import { localStorageItem, navColumn, openClient, signIn, waitForPull } from '../lib/session.mjs';
import { startStandin } from '../lib/standin.mjs';
import { eventually } from '../lib/wait.mjs';

let standin;
before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(() => standin.control.reset());

const rootLook = (page) => page.evaluate(() => ({
  dark: document.documentElement.classList.contains('dark'),
  brand: document.documentElement.getAttribute('data-theme'),
  background: getComputedStyle(document.body).backgroundColor,
}));

async function openSettings(t) {
  const client = await openClient();
  t.after(() => client.close());
  await signIn(client.page);
  await navColumn(client.page).entry('settings').click();
  await client.page.getByRole('button', { name: '深色', exact: true }).waitFor();
  return client;
}

test('dark mode and a brand chosen on the settings page survive a reload', async (t) => {
  const { page, shell } = await openSettings(t);
  assert.deepEqual(await rootLook(page), { dark: false, brand: null, background: 'rgb(240, 253, 249)' });
  await page.getByRole('button', { name: '深色', exact: true }).click();
  await page.getByTitle('紫罗兰').click();
  const chosen = await rootLook(page);
  assert.deepEqual([chosen.dark, chosen.brand], [true, 'violet']);
  assert.equal(chosen.background, 'rgb(10, 22, 40)', 'dark mode uses the dark page colour for every brand');
  const stored = await eventually(async () => {
    const file = await shell.readJsonFile(shell.settingsFile);
    return file?.theme_mode === 'dark' && file?.brand_theme === 'violet' && file;
  }, { what: 'settings.json with the choice' });
  assert.deepEqual(stored, { theme_mode: 'dark', brand_theme: 'violet' });

  await page.reload();
  await navColumn(page).heading.waitFor();
  await eventually(async () => (await rootLook(page)).brand === 'violet', { what: 'the stored brand' });
  assert.equal((await rootLook(page)).dark, true);
  await waitForPull(page);
  await screenshot(page, 'home-dark');
});

test('teal removes the brand attribute; "system" follows the system colours at once', async (t) => {
  const { page } = await openSettings(t);
  await page.getByTitle('紫罗兰').click();
  assert.equal((await rootLook(page)).brand, 'violet');
  await page.getByTitle('青碧').click();
  assert.equal((await rootLook(page)).brand, null, 'no attribute, not the value "teal"');

  await page.emulateMedia({ colorScheme: 'dark' });
  await page.getByRole('button', { name: '跟随系统', exact: true }).click();
  await eventually(async () => (await rootLook(page)).dark, { what: 'dark colours from the system' });
  await page.emulateMedia({ colorScheme: 'light' });
  await eventually(async () => !(await rootLook(page)).dark, { what: 'light colours from the system' });
});

test('a layout chosen on the settings page survives a reload; restoring the order keeps it', async (t) => {
  const { page } = await openSettings(t);
  const nav = navColumn(page);
  await nav.entry('orders').dragTo(nav.entry('customers'));
  await page.getByRole('button', { name: /紧凑/ }).click();
  await page.locator('aside[data-layout="compact"]').waitFor();
  await page.reload();
  await page.locator('aside[data-layout="compact"]').waitFor();

  await nav.entry('settings').click();
  await page.getByRole('button', { name: /恢复默认顺序/ }).click();
  const stored = JSON.parse(await localStorageItem(page, 'sorv-nav-prefs'));
  assert.equal(stored.state.layout, 'compact');
  assert.deepEqual(stored.state.navOrder.map((e) => e.id).slice(0, 4), ['home', 'orders', 'products', 'customers']);
});
