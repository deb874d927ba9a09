#!/usr/bin/env node
// A keystroke in the customer list's search with a large shop: through the
// real shell (`sorv --dev-serve`), the stand-in service and headless Chromium.
//   node bench/customer_search.mjs [customers, default 2000] [orders, default 10000] [rounds, default 3]
// Prints its figures against a budget of one frame (16 ms); asserts nothing.
//
// Two measures per keystroke:
// - work: from the input event to the list drawn again and laid out (the
//   page's script, React's render and commit, style and layout), timed in the
//   page around a synthetic input event, the way React receives a key;
// - event timing: real key presses through the browser, as the Event Timing
//   API reports them: from the key press to the next paint, in 8 ms steps.
//   Even a bare text field waits up to a frame for that paint, so what counts
//   is a press painted more than a frame late (33 ms or more), and the time
//   its handlers took.

import { cpus, loadavg } from 'node:os';

import { navColumn, openClient, signIn, waitForPull } from '../e2e/lib/session.mjs';
import { startStandin } from '../e2e/lib/standin.mjs';

const CUSTOMERS = Number(process.argv[2] ?? 2000);
const ORDERS = Number(process.argv[3] ?? 10000);
const ROUNDS = Number(process.argv[4] ?? 3);
const FRAME_MS = 16;
const SEARCH = '搜索姓名、电话或地址';

// What a user types and takes back: names, a phone number, an address, and nothing again.
const TYPED = ['客户19', '1390000', '第7村', '区县2'];

function typingSteps() {
  const steps = [];
  for (const text of TYPED) {
    for (let i = 1; i <= text.length; i += 1) steps.push(text.slice(0, i));
    for (let i = text.length - 1; i >= 0; i -= 1) steps.push(text.slice(0, i));
  }
  return steps;
}

// In the page: one synthetic keystroke per step, each timed to its committed and laid-out result.
async function timeKeystrokes({ placeholder, steps }) {
  const input = document.querySelector(`input[placeholder="${placeholder}"]`);
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const times = [];
  for (const value of steps) {
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const start = performance.now();
    setValue.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    // React flushes a discrete event's update in a microtask; reading the layout then makes the browser lay it out.
    await Promise.resolve();
    await Promise.resolve();
    document.body.getBoundingClientRect();
    times.push(performance.now() - start);
    if (input.value !== value) throw new Error(`the search field reads ${input.value}, not ${value}`);
  }
  return times;
}

function watchEvents(threshold) {
  window.__slowKeys = [];
  new PerformanceObserver((entries) => {
    for (const e of entries.getEntries()) {
      if (e.name === 'keydown' || e.name === 'keypress' || e.name === 'input') {
        window.__slowKeys.push({ id: e.interactionId, duration: e.duration, processing: e.processingEnd - e.processingStart });
      }
    }
  }).observe({ type: 'event', durationThreshold: threshold });
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const pick = (values, q) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * q))];
const ms = (value) => `${value.toFixed(1)} ms`;

const standin = await startStandin();
try {
  await standin.control.seed({ products: 200, customers: CUSTOMERS, orders: ORDERS });
  const client = await openClient();
  try {
    const { page } = client;
    await signIn(page);
    await waitForPull(page, 120000);
    await navColumn(page).entry('customers').click();
    const rows = page.locator('.page-container .item-row');
    await rows.first().waitFor();
    const drawn = await rows.count();

    const steps = typingSteps();
    const work = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      work.push(...(await page.evaluate(timeKeystrokes, { placeholder: SEARCH, steps })));
    }

    await page.evaluate(watchEvents, FRAME_MS);
    const search = page.getByPlaceholder(SEARCH);
    await search.fill('');
    await search.focus();
    let presses = 0;
    for (let round = 0; round < ROUNDS; round += 1) {
      for (const text of ['1390001', '客户2']) {
        await page.keyboard.type(text, { delay: 40 });
        for (let i = 0; i < text.length; i += 1) await page.keyboard.press('Backspace', { delay: 40 });
        presses += 2 * text.length;
      }
    }
    await page.waitForTimeout(500);
    const slow = await page.evaluate(() => window.__slowKeys);

    console.log(`customer_search: ${CUSTOMERS} customers, ${ORDERS} orders; ${cpus().length} CPUs, ` +
      `load ${loadavg()[0].toFixed(1)}; ${drawn} rows in the document`);
    console.log(`  work per keystroke (${work.length} keystrokes)   median ${ms(pick(work, 0.5))}, ` +
      `p95 ${ms(pick(work, 0.95))}, max ${ms(Math.max(...work))}; ` +
      `${work.filter((t) => t >= FRAME_MS).length} at or over ${FRAME_MS} ms`);
    // One press is a keydown, a keypress and an input event; its time to paint is the longest of them.
    const perPress = new Map();
    for (const e of slow.filter((entry) => entry.id > 0)) {
      const seen = perPress.get(e.id) ?? { duration: 0, processing: 0 };
      perPress.set(e.id, { duration: Math.max(seen.duration, e.duration), processing: seen.processing + e.processing });
    }
    const late = [...perPress.values()].filter((p) => p.duration >= 2 * FRAME_MS + 1);
    const busiest = Math.max(0, ...[...perPress.values()].map((p) => p.processing));
    console.log(`  event timing (${presses} key presses)         ${late.length} painted more than a frame late` +
      `${late.length ? ` (slowest ${ms(Math.max(...late.map((p) => p.duration)))})` : ''}; ` +
      `handlers of the busiest press ${ms(busiest)}`);
  } finally {
    await client.close();
  }
} finally {
  await standin.stop();
}
