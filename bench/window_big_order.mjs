#!/usr/bin/env node
// A 500-line order in the real window (Xvfb, the test executable, the
// stand-in) of a shop of 10,000 products, 10,000 orders and 2,000 customers;
// its details document holds four batches of 100 lines, three add-on records
// and three returns. With real X clicks and key events:
//   - opening the order's detail page from the customer's order history,
//     to the window drawn with its lines;
//   - "新建批次" to the dialog's lines drawn;
//   - "编辑订单" in the order list's menu to the form's cart lines drawn (the
//     service's read of the order included);
//   - a keystroke in a quantity field half way down the form's cart (a digit
//     added, then taken away again) to the line's new subtotal drawn.
// A click is timed from its listener, a key from its X press, to the first
// drawing into the window after the change (bench/window_frames.mjs,
// bench/lib/window-keys.mjs); the part until the change was in the document
// is printed beside. Prints median, p90 and max beside the load average;
// asserts nothing (target: each under 100 ms).
//
//   SORV_BUILD_DIR=build node bench/window_big_order.mjs [opens, default 15] [keystrokes, default 60]
// SORV_BENCH_BINARY names another test executable in the build folder (a
// copy kept from an older commit, to time both on the same machine).

import { cpus, loadavg } from 'node:os';

import { startDesktop, waitFor } from '../e2e/gui/harness.mjs';
import { OWNER, pageHands } from '../e2e/gui/page-hands.mjs';
import { startStandin } from '../e2e/lib/standin.mjs';
import { keyTimer, pageQuiet } from './lib/window-keys.mjs';
import { seedLargeOrder } from './order_seed.mjs';
import { CLICK_TIMING, clickTiming } from './window_frames.mjs';

const OPENS = Number(process.argv[2] ?? 15);
const KEYSTROKES = Number(process.argv[3] ?? 60);
const SHOP = { products: 10000, customers: 2000, orders: 10000 };
const LINES = 500;

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * q))];
const figure = (values) =>
  `${quantile(values, 0.5).toFixed(1).padStart(7)} / ${quantile(values, 0.9).toFixed(1).padStart(7)} / ${Math.max(...values).toFixed(1).padStart(7)} ms`;

const standin = await startStandin();
await standin.control.seed(SHOP);
const order = await seedLargeOrder(standin.origin, { lines: LINES, batches: 4, batchLines: 100, restocks: 3, returns: 3 });
const desktop = await startDesktop();
const loadBefore = loadavg();
let clicks;
let keys;
try {
  desktop.start({ binary: process.env.SORV_BENCH_BINARY || 'sorv-faulty', control: true });
  const control = await desktop.control();
  await control.pageReady();
  const hands = pageHands(control);
  await hands.until('has("邮箱登录")', 'the sign-in page', 60000);
  await hands.run(`fill('input[placeholder="邮箱地址"]', ${JSON.stringify(OWNER.email)})`);
  await hands.run(`fill('input[placeholder="密码（至少 6 位）"]', ${JSON.stringify(OWNER.password)})`);
  await hands.click('button', '邮箱登录');
  // A shop of this size takes a while to pull on a loaded machine.
  await hands.until('has("上次同步")', 'the first pull', 300000);
  const [windowId] = await waitFor(() => desktop.windows().then((w) => (w.length ? w : null)), { what: 'the window' });
  await desktop.x('xdotool', ['windowactivate', '--sync', windowId]).catch(() => {});
  await pageQuiet(control);
  clicks = clickTiming({ desktop, control, windowId });
  keys = keyTimer({ desktop, control, windowId });
  const run = (script) => control.evalJs(`${CLICK_TIMING}; ${script}`);
  const results = { open: [], batch: [], prefill: [], key: [] };
  // Between a user's clicks the page has finished sliding in and drawing.
  const settled = () => pageQuiet(control, { quietMs: 300 });

  for (let i = 0; i < OPENS; i += 1) {
    // To the customer's page (not timed), then the order in its history.
    await hands.click('[data-nav-id="customers"]');
    await hands.click('[role="button"]', order.customerName);
    await hands.until(`has(${JSON.stringify(`#${order.orderNumber}`)})`, 'the order history');
    await settled();
    results.open.push(await clicks.click(
      `window.__hands.find('p', ${JSON.stringify(`#${order.orderNumber}`)})`,
      // The lines' footer comes with the lines.
      `() => !!document.querySelector('[data-testid="amounts"]') && [...document.querySelectorAll('[data-testid="order-lines"] > li')].some((li) => li.textContent.startsWith('合计'))`,
    ));

    await settled();
    results.batch.push(await clicks.click(
      `window.__hands.find('button', '新建批次')`,
      '() => document.querySelectorAll(\'[data-testid="batch-line"]\').length > 0',
    ));
    await hands.click('button', '取消');
    await hands.until('lacks("新建配送批次")', 'the dialog to close');
  }

  for (let i = 0; i < OPENS; i += 1) {
    await hands.click('[data-nav-id="orders"]');
    const card = `document.querySelector('[data-order-id="${order.id}"]')`;
    await waitFor(() => run(`return !!${card};`), { what: 'the order card' });
    await settled();
    await clicks.x(card, ['click', '3']);
    await waitFor(() => run('return !!window.__hands.find(\'[role="menuitem"]\', "编辑订单");'), { what: 'the menu' });
    results.prefill.push(await clicks.click(
      'window.__hands.find(\'[role="menuitem"]\', "编辑订单")',
      '() => document.querySelectorAll(\'[data-cart-line]\').length > 0',
    ));
  }

  // The form of the last prefill: a quantity field half way down the cart, scrolled to.
  const line = `document.querySelector('[data-cart-line="${order.items[LINES / 2].productId}"]')`;
  const field = `${line}.querySelector('input[aria-label$=" 数量"]')`;
  const subtotal = `${line}.querySelector('p.shrink-0').textContent`;
  await waitFor(() => run(`const cart = document.querySelector('ul[aria-label="购物车"]');
    const aside = cart.closest('aside'); const c = cart.getBoundingClientRect(); const a = aside.getBoundingClientRect();
    aside.scrollTop += c.top + c.height / 2 - (a.top + aside.clientHeight / 2);
    return !!${line};`), { what: 'the line half way down the cart' });
  await settled();
  await clicks.x(field, ['click', '1']);
  await waitFor(() => run(`return document.activeElement === ${field};`), { what: 'the quantity field focused' });
  await desktop.x('xdotool', ['key', 'End']);
  const changed = { snapshot: `return ${subtotal};`, until: `return ${subtotal} !== before;` };
  for (let i = 0; i < KEYSTROKES; i += 1) {
    const t = await keys.press(i % 2 === 0 ? '5' : 'BackSpace', changed);
    results.key.push({ ms: t.ms, script: t.seen - t.listener, listener: t.listener });
  }

  const loadAfter = loadavg();
  console.log(`window_big_order: a ${LINES}-line order (4 batches of 100 lines, 3 add-ons, 3 returns) in a shop of ` +
    `${SHOP.products} products, ${SHOP.orders} orders, ${SHOP.customers} customers`);
  console.log(`  load average ${loadBefore.map((l) => l.toFixed(2)).join(' ')} at the start, ${loadAfter.map((l) => l.toFixed(2)).join(' ')} at the end, ${cpus().length} cores`);
  console.log('  to the change drawn into the window: median / p90 / max; beside it the median of the script until the change');
  console.log('  was in the document (clicks from their listener, keys from the X press)');
  const median = (list, key) => quantile(list.map((r) => r[key]), 0.5).toFixed(1);
  const row = (label, list) =>
    console.log(`  ${label.padEnd(40)} ${figure(list.map((r) => r.ms))}   n=${list.length}   (script ${median(list, 'script')})`);
  row('open the detail page (click)', results.open);
  row('its batch dialog ("新建批次")', results.batch);
  row('edit prefill ("编辑订单" to the lines)', results.prefill);
  row('quantity keystroke in the form', results.key);
  console.log('  target: each under 100 ms');
} finally {
  clicks?.stop();
  keys?.stop();
  await desktop.stop();
  await standin.stop();
}
