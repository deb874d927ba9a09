#!/usr/bin/env node
// Pull, cache write-back and cache read of large lists, through the real shell
// (`sorv --dev-serve`), the stand-in service and headless Chromium.
//   node bench/frontend_sync.mjs [rows per list, default 5000] [rounds, default 3]
// Prints its figures; asserts nothing.

import { cpus, loadavg } from 'node:os';

import { OWNER, navColumn, openClient, signIn } from '../e2e/lib/session.mjs';
import { startStandin } from '../e2e/lib/standin.mjs';
import { eventually } from '../e2e/lib/wait.mjs';

const ROWS = Number(process.argv[2] ?? 5000);
const ROUNDS = Number(process.argv[3] ?? 3);
const LISTS = ['/products', '/customers', '/orders'];
// Generous limits: on a busy machine a statement through the bridge can take tens of ms.
const LIMIT_MS = Math.max(120000, ROWS * 3 * 40);
const SELECT = 'plugin%3Asql%7Cselect';

// Runs in the page before its scripts: notes when the column's sync button
// leaves "同步中..." (the lists have been replaced and drawn) and when the
// low-stock badge first appears (the cached products are drawn).
function watchPage() {
  window.__bench = { pulled: [], badgeAt: null };
  let syncing = false;
  const check = () => {
    const column = document.querySelector('aside');
    if (!column) return;
    const now = column.textContent.includes('同步中...');
    if (syncing && !now) window.__bench.pulled.push(performance.now());
    syncing = now;
    if (window.__bench.badgeAt === null && column.querySelector('[data-testid="nav-badge"]')) {
      window.__bench.badgeAt = performance.now();
    }
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true, characterData: true });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${Math.round(value)} ms`;

async function syncedAt(shell) {
  const rows = await shell.invoke('plugin:sql|select', {
    db: 'sqlite:sorv.db', query: 'SELECT value FROM sync_meta WHERE key=?', values: ['last_synced_at'],
  });
  return rows[0]?.value ?? null;
}

async function cachedRows(shell) {
  const rows = await shell.invoke('plugin:sql|select', {
    db: 'sqlite:sorv.db',
    query: 'SELECT (SELECT count(*) FROM products) + (SELECT count(*) FROM customers) + ' +
      '(SELECT count(*) FROM orders) AS n',
    values: [],
  });
  return rows[0].n;
}

// Both sign-in pulls write back; wait until the cache is full and quiet.
async function settle(shell) {
  await eventually(async () => (await cachedRows(shell)) >= 3 * ROWS, { timeoutMs: LIMIT_MS, intervalMs: 200,
    what: 'the first write-back' });
  const fullAt = Date.now();
  let last = await syncedAt(shell);
  let quietSince = Date.now();
  while (Date.now() - quietSince < 1500) {
    await new Promise((resolve) => setTimeout(resolve, 200));
    const now = await syncedAt(shell);
    if (now !== last) [last, quietSince] = [now, Date.now()];
  }
  return fullAt;
}

async function warmPull(page, shell) {
  const before = await syncedAt(shell);
  const seen = await page.evaluate(() => window.__bench.pulled.length);
  const clickedAt = await page.evaluate(() => {
    const button = [...document.querySelectorAll('aside button')].find((b) => /上次同步|点击同步数据/.test(b.textContent));
    const at = performance.now();
    button.click();
    return at;
  });
  const pulledAt = await eventually(
    () => page.evaluate((n) => window.__bench.pulled[n] ?? null, seen),
    { timeoutMs: 60000, intervalMs: 10, what: 'the pull' },
  );
  const origin = await page.evaluate(() => performance.timeOrigin);
  const storedAt = await eventually(async () => ((await syncedAt(shell)) !== before ? Date.now() : null), {
    timeoutMs: LIMIT_MS, intervalMs: 20, what: 'the write-back',
  });
  return { pull: pulledAt - clickedAt, writeBack: storedAt - (origin + pulledAt) };
}

// After a reload with the pull held, the lists can only come from the cache.
async function cachedLoad(page, standin) {
  await standin.control.hold(LISTS);
  await page.reload();
  await standin.control.waitHeld(LISTS, 1, 60000);
  await navColumn(page).badge.waitFor({ timeout: 60000 });
  const figures = await page.evaluate((select) => {
    const selects = performance.getEntriesByType('resource').filter((e) => e.name.includes(select));
    const first = selects.sort((a, b) => a.startTime - b.startTime).slice(0, 3);
    return {
      start: Math.min(...first.map((e) => e.startTime)),
      readsDone: Math.max(...first.map((e) => e.responseEnd)),
      drawn: window.__bench.badgeAt,
    };
  }, SELECT);
  await standin.control.release();
  await navColumn(page).syncDone.waitFor({ timeout: 60000 });
  return { reads: figures.readsDone - figures.start, shown: figures.drawn - figures.start };
}

async function main() {
  const standin = await startStandin();
  let client;
  try {
    await standin.control.seed({ products: ROWS, customers: ROWS, orders: ROWS });
    client = await openClient();
    const { page, shell } = client;
    await client.browser.context.addInitScript(watchPage);
    await page.reload();
    const signInStart = Date.now();
    await signIn(page, OWNER);
    await navColumn(page).syncDone.waitFor({ timeout: 120000 });
    const shownAt = Date.now();
    const firstShown = shownAt - signInStart;
    const firstStored = (await settle(shell)) - shownAt;

    const pulls = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      pulls.push(await warmPull(page, shell));
      await settle(shell);
    }
    const loads = [];
    for (let round = 0; round < ROUNDS; round += 1) loads.push(await cachedLoad(page, standin));

    console.log(`frontend_sync: ${ROWS} products, ${ROWS} customers, ${ROWS} orders; median of ${ROUNDS} rounds; ` +
      `load average ${loadavg().map((l) => l.toFixed(1)).join(' ')} on ${cpus().length} cores`);
    console.log(`  sign-in to lists shown (empty cache, two pulls)      ${ms(firstShown)}`);
    console.log(`  sign-in write-back until every row is cached          ${ms(firstStored)}  (two pulls interleaved)`);
    console.log(`  pull: sync click to lists replaced and drawn          ${ms(median(pulls.map((p) => p.pull)))}  (target < 1500 ms)`);
    console.log(`  write-back: lists replaced to last row stored         ${ms(median(pulls.map((p) => p.writeBack)))}  (target < 5000 ms)`);
    console.log(`  cache read: three selects of ${3 * ROWS} rows           ${ms(median(loads.map((l) => l.reads)))}`);
    console.log(`  cache read: first select to cached lists drawn        ${ms(median(loads.map((l) => l.shown)))}  (target < 500 ms)`);
  } finally {
    await client?.close();
    await standin.stop();
  }
}

await main();
