#!/usr/bin/env node
// A keystroke in the order list's search and in the billing form's product
// search, with 10,000 orders and 10,000 products in the application state:
// the real shell (`sorv --dev-serve`), the stand-in service and headless
// Chromium.
//   node bench/orders_search.mjs [orders and products, default 10000] [rounds, default 5]
// Each keystroke is timed in the page from the input event to the end of the
// render and the layout that follows (what one frame must hold: 16 ms at 60 Hz),
// after one round that is not counted.
// Prints its figures; asserts nothing.

import { cpus, loadavg } from 'node:os';

import { openClient, signIn, navColumn } from '../e2e/lib/session.mjs';
import { startStandin } from '../e2e/lib/standin.mjs';
import { eventually } from '../e2e/lib/wait.mjs';

const ROWS = Number(process.argv[2] ?? 10000);
const ROUNDS = Number(process.argv[3] ?? 5);
const CUSTOMERS = 2000;

// Typing a name out and taking it back again: from every order shown down to a handful.
const ORDER_KEYS = ['客', '客户', '客户1', '客户12', '客户123', '客户12', '客户1', '客户', '客', ''];
const PRODUCT_KEYS = ['商', '商品', '商品9', '商品99', '商品999', '商品99', '商品9', '商品', '商', '', '5', '5k', '5kg', ''];

// Runs in the page: sets the field's text as typing does and times the update.
async function typeInto({ placeholder, texts }) {
  const input = document.querySelector(`input[placeholder="${placeholder}"]`);
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const times = [];
  for (const text of texts) {
    await nextFrame();
    const start = performance.now();
    setValue.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    // React renders a typed change in a microtask queued by the event; this one runs after it.
    await Promise.resolve();
    document.body.getBoundingClientRect();
    times.push(performance.now() - start);
  }
  return times;
}

// The pull's write-back into the cache runs on the page's thread for minutes
// with lists this long; keystrokes are timed once it is done and quiet.
async function writeBackDone(shell) {
  const synced = async () => (await shell.invoke('plugin:sql|select', {
    db: 'sqlite:sorv.db', query: 'SELECT value FROM sync_meta WHERE key=?', values: ['last_synced_at'],
  }))[0]?.value ?? null;
  let last = await eventually(synced, { timeoutMs: 900000, intervalMs: 500, what: 'the cache write-back' });
  let quietSince = Date.now();
  while (Date.now() - quietSince < 3000) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    const now = await synced();
    if (now !== last) [last, quietSince] = [now, Date.now()];
  }
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const pick = (values, q) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * q))];
const ms = (value) => `${value.toFixed(1)} ms`;

function report(label, times, keys) {
  const over = times.filter((t) => t > 16).length;
  console.log(`  ${label.padEnd(44)} median ${ms(pick(times, 0.5))}, p95 ${ms(pick(times, 0.95))}, ` +
    `max ${ms(Math.max(...times))}; over 16 ms: ${over} of ${times.length}`);
  // Rounds repeat the keys in order; the median of each key over the rounds.
  const perKey = keys.map((key, i) => `"${key}" ${pick(times.filter((_, j) => j % keys.length === i), 0.5).toFixed(1)}`);
  console.log(`    by field text (ms): ${perKey.join(', ')}`);
}

async function main() {
  const standin = await startStandin();
  let client;
  try {
    await standin.control.seed({ products: ROWS, customers: CUSTOMERS, orders: ROWS });
    client = await openClient();
    const { page, shell } = client;
    await signIn(page);
    await navColumn(page).syncDone.waitFor({ timeout: 180000 });
    await writeBackDone(shell);

    await navColumn(page).entry('orders').click();
    await page.getByPlaceholder('搜索客户、备注...').waitFor();
    await page.getByText(`ORDER MANAGEMENT · ${ROWS} 笔订单`).waitFor({ timeout: 60000 });
    // A first round lays out each new glyph once (font fallback for Chinese text); it is not counted.
    await page.evaluate(typeInto, { placeholder: '搜索客户、备注...', texts: ORDER_KEYS });
    const orderTimes = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      orderTimes.push(...(await page.evaluate(typeInto, { placeholder: '搜索客户、备注...', texts: ORDER_KEYS })));
    }
    const drawnCards = await page.locator('[data-order-id]').count();

    await page.getByRole('button', { name: '新建订单' }).click();
    await page.getByPlaceholder('搜索商品名称或规格 (F2)...').waitFor();
    await page.evaluate(typeInto, { placeholder: '搜索商品名称或规格 (F2)...', texts: PRODUCT_KEYS });
    const productTimes = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      productTimes.push(...(await page.evaluate(typeInto, { placeholder: '搜索商品名称或规格 (F2)...', texts: PRODUCT_KEYS })));
    }

    console.log(`orders_search: ${ROWS} orders, ${ROWS} products, ${CUSTOMERS} customers; ${ROUNDS} rounds; ` +
      `load average ${loadavg().map((l) => l.toFixed(1)).join(' ')} on ${cpus().length} cores`);
    console.log('  target: one frame, 16 ms, from the input event to the end of render and layout');
    report(`order list search (${drawnCards} of ${ROWS} cards drawn)`, orderTimes, ORDER_KEYS);
    report('billing form product search (at most 20 tiles)', productTimes, PRODUCT_KEYS);
  } finally {
    await client?.close();
    await standin.stop();
  }
}

await main();
