#!/usr/bin/env node
// The order detail page of an order with 50 lines, 20 delivery batches and 20
// add-on records, in headless Chromium on the real shell and the stand-in.
//   node bench/order_detail_render.mjs [runs, default 7]
// Each run opens the page from the customer's order history. Prints, from the
// moment the order's answer arrived to the page, when the drawn page was in
// the document and when the next frame began; asserts nothing (target: under 50 ms).

import { startStandin } from '../e2e/lib/standin.mjs';
import { signedInClient } from '../e2e/browser/order-detail-client.mjs';
import { seedLargeOrder } from './order_seed.mjs';

const RUNS = Number(process.argv[2] ?? 7);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function watchPage() {
  window.__drawn = [];
  new MutationObserver(() => {
    const card = document.querySelector('[data-testid="amounts"]');
    if (card && card !== window.__lastCard) {
      window.__lastCard = card;
      const at = performance.now();
      requestAnimationFrame(() => window.__drawn.push({ at, frame: performance.now() }));
    }
  }).observe(document, { subtree: true, childList: true });
}

const standin = await startStandin();
const order = await seedLargeOrder(standin.origin, { lines: 50, batches: 20, restocks: 20 });
const client = await signedInClient();
const { page } = client;
try {
  await page.evaluate(watchPage);
  const runs = [];
  for (let i = 0; i < RUNS; i += 1) {
    await page.evaluate(() => performance.clearResourceTimings());
    await page.locator('[data-nav-id="customers"]').click();
    await page.locator('[role="button"]', { hasText: order.customerName }).first().click();
    await page.getByText(`#${order.orderNumber}`, { exact: true }).click();
    await page.getByTestId('order-lines').waitFor();
    await page.waitForFunction((n) => window.__drawn.length === n, i + 1);
    runs.push(await page.evaluate((id) => {
      const answer = performance.getEntriesByType('resource').filter((e) => e.name.endsWith(`/api/orders/${id}`)).at(-1);
      const drawn = window.__drawn.at(-1);
      return { inDocument: drawn.at - answer.responseEnd, nextFrame: drawn.frame - answer.responseEnd,
        // The lines out of sight are not drawn: the heading counts them all.
        lines: Number(/订购商品 \((\d+) 种\)/.exec(document.body.innerText)?.[1] ?? 0),
        batches: document.querySelectorAll('[data-testid="batches"] > *').length };
    }, order.id));
  }
  const row = (label, key) => {
    const values = runs.map((r) => r[key]);
    console.log(`  ${label.padEnd(36)} ${median(values).toFixed(1)} ms (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})`);
  };
  console.log(`order_detail_render: ${runs[0].lines} lines, ${runs[0].batches} batches, 20 add-on records; median of ${RUNS} openings, from the order's answer`);
  row('page in the document', 'inDocument');
  row('next frame begins', 'nextFrame');
} finally {
  await client.close();
  await standin.stop();
}
