// The navigation column's order and layout: changed by the user, kept in
// local storage under "sorv-nav-prefs", and drawn again after a reload.

import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';

import { screenshot } from '../lib/browser.mjs';
import { localStorageItem, navColumn, openClient, signIn, waitForPull } from '../lib/session.mjs';
import { startStandin } from '../lib/standin.mjs';
import { eventually } from '../lib/wait.mjs';

const DEFAULT_ORDER = ['home', 'orders', 'products', 'customers', 'delivery', 'inventory', 'profit-stats',
  'region-analysis'];
const mainGroup = (ids) => ids.filter((id) => DEFAULT_ORDER.slice(0, 6).includes(id));

let standin;
before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(() => standin.control.reset());

async function signedIn(t) {
  const client = await openClient();
  t.after(() => client.close());
  await signIn(client.page);
  await navColumn(client.page).heading.waitFor();
  return client;
}

test('a first start draws the default entries and stores nothing', async (t) => {
  const { page } = await signedIn(t);
  const nav = navColumn(page);
  assert.deepEqual(mainGroup(await nav.entryIds()), DEFAULT_ORDER.slice(0, 6));
  assert.equal(await localStorageItem(page, 'sorv-nav-prefs'), null);
});

test('dragging "orders" onto "customers" reorders the column, and the order survives a reload', async (t) => {
  const { page } = await signedIn(t);
  const nav = navColumn(page);
  await nav.entry('orders').dragTo(nav.entry('customers'));
  const moved = ['home', 'products', 'customers', 'orders', 'delivery', 'inventory'];
  assert.deepEqual(mainGroup(await nav.entryIds()), moved);
  const stored = JSON.parse(await localStorageItem(page, 'sorv-nav-prefs'));
  assert.equal(stored.version, 0);
  assert.deepEqual(stored.state.navOrder.map((e) => e.id).slice(0, 6), moved);
  assert.deepEqual(stored.state.navOrder[3], { id: 'orders', label: '订单管理', group: 'main' });

  await page.reload();
  await nav.heading.waitFor();
  assert.deepEqual(mainGroup(await nav.entryIds()), moved);
});

test('an entry dropped onto itself changes nothing and writes nothing', async (t) => {
  const { page } = await signedIn(t);
  const nav = navColumn(page);
  await nav.entry('products').dragTo(nav.entry('products'));
  assert.deepEqual(mainGroup(await nav.entryIds()), DEFAULT_ORDER.slice(0, 6));
  assert.equal(await localStorageItem(page, 'sorv-nav-prefs'), null);
});

// Drags that end anywhere but on another entry: released over the page, over
// the gap below the entries, or called off with Escape.
const ENDINGS = [
  ['released over the page', async (page) => {
    const main = await page.locator('main').boundingBox();
    await page.mouse.move(main.x + main.width / 2, main.y + main.height / 2, { steps: 8 });
    await page.mouse.up();
  }],
  ['released over the column below the entries', async (page) => {
    const column = await page.locator('aside').boundingBox();
    const last = await navColumn(page).entry('region-analysis').boundingBox();
    await page.mouse.move(column.x + column.width / 2, last.y + last.height + 40, { steps: 8 });
    await page.mouse.up();
  }],
  ['called off with Escape', async (page) => {
    const main = await page.locator('main').boundingBox();
    await page.mouse.move(main.x + 200, main.y + 200, { steps: 8 });
    await page.keyboard.press('Escape');
    await page.mouse.up();
  }],
];

for (const [ending, finish] of ENDINGS) {
  test(`a drag ${ending} is forgotten: a later drag of the settings entry moves nothing`, async (t) => {
    const { page } = await signedIn(t);
    const nav = navColumn(page);
    await nav.entry('orders').hover();
    await page.mouse.down();
    const from = await nav.entry('orders').boundingBox();
    await page.mouse.move(from.x + from.width / 2 + 10, from.y + from.height / 2 + 10, { steps: 4 });
    await finish(page);
    assert.deepEqual(mainGroup(await nav.entryIds()), DEFAULT_ORDER.slice(0, 6));

    await nav.entry('settings').dragTo(nav.entry('customers'));
    assert.deepEqual(mainGroup(await nav.entryIds()), DEFAULT_ORDER.slice(0, 6));
    assert.equal(await localStorageItem(page, 'sorv-nav-prefs'), null);
    // Reordering still works after such a drag.
    await nav.entry('orders').dragTo(nav.entry('customers'));
    assert.deepEqual(mainGroup(await nav.entryIds()), ['home', 'products', 'customers', 'orders', 'delivery', 'inventory']);
  });
}

// The layouts as stored by the settings page; the column must draw each after a reload.
const LAYOUTS = [
  ['default', 224, true],
  ['compact', 176, true],
  ['icon-only', 68, false],
];

test('each stored layout is drawn at its width after a reload', async (t) => {
  const { page } = await signedIn(t);
  await waitForPull(page);
  for (const [layout, width, hasSync] of LAYOUTS) {
    const prefs = JSON.stringify({ state: { layout, navOrder: defaultEntries() }, version: 0 });
    await page.evaluate((value) => localStorage.setItem('sorv-nav-prefs', value), prefs);
    await page.reload();
    const column = page.locator(`aside[data-layout="${layout}"]`);
    await column.waitFor();
    // The column's width animates: its width counts once no animation runs on it.
    const settled = await eventually(
      () => column.evaluate((aside) => (aside.getAnimations().length === 0 ? aside.getBoundingClientRect().width : null)),
      { what: `the ${layout} column's width to settle` });
    assert.equal(Math.round(settled), width, `${layout} width`);
    const nav = navColumn(page);
    assert.equal(await nav.signOut.count(), hasSync ? 1 : 0, `${layout} sign-out button`);
    assert.equal(await column.getByText(/点击同步数据|上次同步|同步中/).count(), hasSync ? 1 : 0, `${layout} sync`);
    await screenshot(page, `nav-${layout}`);
  }
});

function defaultEntries() {
  const labels = ['首页总览', '订单管理', '商品管理', '客户管理', '配送管理', '库存管理', '利润统计', '地区分析'];
  return DEFAULT_ORDER.map((id, i) => ({ id, label: labels[i], group: i < 6 ? 'main' : 'analytics' }));
}
