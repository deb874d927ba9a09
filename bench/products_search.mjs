#!/usr/bin/env node
// A keystroke in the search of the product list and of the inventory's stock
// list, with many products in the application state, through the real shell
// (`sorv --dev-serve`), the stand-in service and headless Chromium.
//   node bench/products_search.mjs [products, default 10000] [rounds, default 3]
// Each keystroke is timed from the input event to the drawn rows being laid
// out again (React's render and commit, style and layout); prints the figures,
// asserts nothing.

import { cpus, loadavg } from 'node:os';

import { navColumn, openClient, signIn, waitForPull } from '../e2e/lib/session.mjs';
import { startStandin } from '../e2e/lib/standin.mjs';
import { eventually } from '../e2e/lib/wait.mjs';

const PRODUCTS = Number(process.argv[2] ?? 10000);
const ROUNDS = Number(process.argv[3] ?? 3);

// What a user types and takes back: every text is one keystroke after the one before.
const TYPED = ['商', '商品', '商品1', '商品12', '商品123', '商品12', '商品1', '商品', '商', '',
  '品', '品牌', '品牌3', '品牌', '品', '', '5', '5k', '5kg', '5k', '5', ''];

// Runs in the page: types the texts into the field one keystroke at a time and answers each one's time.
async function typeInto({ placeholder, texts }) {
  const field = document.querySelector(`input[placeholder="${placeholder}"]`);
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const settle = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 30)));
  const times = [];
  for (const text of texts) {
    await settle();
    const start = performance.now();
    setValue.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
    // React commits a discrete event's update before the event returns or in the microtask after it.
    await Promise.resolve();
    await Promise.resolve();
    document.querySelector('main, .page-container')?.getBoundingClientRect();
    document.body.offsetHeight;
    times.push(performance.now() - start);
  }
  return times;
}

async function cacheQuiet(shell) {
  const syncedAt = async () => (await shell.invoke('plugin:sql|select', {
    db: 'sqlite:sorv.db', query: 'SELECT value FROM sync_meta WHERE key=?', values: ['last_synced_at'],
  }))[0]?.value ?? null;
  await eventually(syncedAt, { timeoutMs: 600000, intervalMs: 500, what: 'the cache write-back' });
  let last = await syncedAt();
  let quietSince = Date.now();
  while (Date.now() - quietSince < 2000) {
    await new Promise((resolve) => setTimeout(resolve, 250));
    const now = await syncedAt();
    if (now !== last) [last, quietSince] = [now, Date.now()];
  }
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const at = (values, share) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * share))];
const ms = (value) => `${value.toFixed(1)} ms`;

function report(label, times) {
  const over = times.filter((t) => t >= 16).length;
  console.log(`  ${label.padEnd(30)} median ${ms(at(times, 0.5))}, p90 ${ms(at(times, 0.9))}, ` +
    `max ${ms(Math.max(...times))}; ${over} of ${times.length} keystrokes at 16 ms or more`);
}

const standin = await startStandin();
const client = await openClient();
try {
  await standin.control.seed({ products: PRODUCTS, customers: 10, orders: 10 });
  const { page, shell } = client;
  await signIn(page);
  await waitForPull(page, 120000);
  await cacheQuiet(shell);

  // Opens the page, types the rounds into its search, and answers the times and the drawn rows.
  const typeOn = async (entry, placeholder) => {
    await navColumn(page).entry(entry).click();
    await page.getByPlaceholder(placeholder).waitFor();
    const times = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      times.push(...(await page.evaluate(typeInto, { placeholder, texts: TYPED })));
    }
    return { times, drawn: await page.locator('[data-product-id]').count() };
  };
  const list = await typeOn('products', '搜索商品名称、规格、品牌...');
  const stock = await typeOn('inventory', '搜索商品...');

  console.log(`products_search: ${PRODUCTS} products in the state, ${ROUNDS} rounds of ${TYPED.length} keystrokes ` +
    `(${cpus().length} cores, load ${loadavg()[0].toFixed(1)})`);
  report('product list search', list.times);
  report('inventory stock search', stock.times);
  console.log(`  drawn at the end: ${list.drawn} product cards, ${stock.drawn} stock rows (the rest are windowed out)`);
} finally {
  await client.close();
  await standin.stop();
}
