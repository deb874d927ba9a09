#!/usr/bin/env node
// Saving the delivery note of an order with 30 lines as a PNG in the real
// window (Xvfb, the test executable, the stand-in).
//   node bench/order_export_window.mjs [runs, default 5]
// Each run presses "存为图片" on the delivery note and measures, in the page,
// until the export's success toast; prints the figures and asserts nothing
// (target: under 1.5 s).

import { existsSync } from 'node:fs';
import path from 'node:path';

import { startStandin } from '../e2e/lib/standin.mjs';
import { startDesktop, waitFor } from '../e2e/gui/harness.mjs';
import { pageHands } from '../e2e/gui/page-hands.mjs';
import { seedLargeOrder } from './order_seed.mjs';

const RUNS = Number(process.argv[2] ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Presses "存为图片" on the card and notes, in the page, when the success toast is there.
const TIME_EXPORT = (card) => `
  const button = window.__hands.find('[data-testid="document-card"]', ${JSON.stringify(card)}).querySelectorAll('button')[1];
  if (button.disabled) return false;
  window.__exportMs = null;
  const start = performance.now();
  const observer = new MutationObserver(() => {
    if (document.body.textContent.includes('图片已生成并开始下载')) {
      window.__exportMs = performance.now() - start;
      observer.disconnect();
    }
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  button.click();
  return true;`;

const standin = await startStandin();
const order = await seedLargeOrder(standin.origin, { lines: 30 });
const desktop = await startDesktop();
try {
  desktop.start({ binary: 'sorv-faulty', control: true });
  const control = await desktop.control();
  const hands = pageHands(control);
  await control.pageReady();
  await hands.signIn();
  await hands.openOrder(order);
  await hands.until('has("订购商品 (30 种)")', 'the order lines');
  await hands.click('button', '打印');
  await hands.until('has("PRINT OR EXPORT")', 'the print dialog');
  const downloads = path.join(desktop.env.HOME, 'Downloads');
  const times = [];
  for (let i = 0; i < RUNS; i += 1) {
    // One success toast at a time, so the next one is this run's.
    await hands.until('lacks("图片已生成并开始下载")', 'the last toast to go');
    await waitFor(() => control.evalJs(TIME_EXPORT('送货单')), { what: 'the export button', timeout: 30000 });
    times.push(await waitFor(() => control.evalJs('return window.__exportMs'), { what: 'the export', timeout: 60000, interval: 50 }));
    const name = `送货单-${order.id.slice(0, 8)}${i === 0 ? '' : ` (${i})`}.png`;
    await waitFor(() => existsSync(path.join(downloads, name)), { what: name, timeout: 30000 });
  }
  control.close();
  console.log(`order_export_window: delivery note of 30 lines as PNG in the window, ${RUNS} runs`);
  console.log(`  press to success toast               ${median(times).toFixed(0)} ms median (min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)})`);
} finally {
  await desktop.stop();
  await standin.stop();
}
