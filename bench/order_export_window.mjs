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
import { seedLargeOrder } from './order_seed.mjs';

const RUNS = Number(process.argv[2] ?? 5);
const OWNER = { email: 'owner@sorv.test', password: 'sorv1234' };
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const UI = `
  if (!window.__ui) {
    const all = (s) => [...document.querySelectorAll(s)].filter((e) => e.getClientRects().length > 0);
    window.__ui = {
      find: (s, text) => all(s).find((e) => e.textContent.trim() === text) ?? all(s).find((e) => e.textContent.includes(text)),
      has: (text) => document.body.innerText.includes(text),
      lacks: (text) => !document.body.innerText.includes(text),
      click(s, text) { const e = text === undefined ? all(s)[0] : this.find(s, text); if (!e || e.disabled) return false; e.click(); return true; },
      fill(s, value) {
        const e = document.querySelector(s);
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, value);
        e.dispatchEvent(new Event('input', { bubbles: true }));
        return true;
      },
      timeExport(card) {
        const button = this.find('[data-testid="document-card"]', card).querySelectorAll('button')[1];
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
        return true;
      },
    };
  }`;

const standin = await startStandin();
const order = await seedLargeOrder(standin.origin, { lines: 30 });
const desktop = await startDesktop();
try {
  desktop.start({ binary: 'sorv-faulty', control: true });
  const control = await desktop.control();
  const ui = (call) => control.evalJs(`${UI}; return window.__ui.${call};`);
  const until = (call, what, timeout = 30000) => waitFor(() => ui(call), { what, timeout, interval: 150 });
  await control.pageReady();
  await until('has("邮箱登录")', 'the sign-in page', 45000);
  await ui(`fill('input[placeholder="邮箱地址"]', ${JSON.stringify(OWNER.email)})`);
  await ui(`fill('input[placeholder="密码（至少 6 位）"]', ${JSON.stringify(OWNER.password)})`);
  await until('click("button", "邮箱登录")', 'sign-in');
  await until('has("上次同步")', 'the first pull');
  await until('click(\'[data-nav-id="customers"]\')', 'the customers entry');
  await until(`click('[role="button"]', ${JSON.stringify(order.customerName)})`, 'the customer');
  await until(`click('p', ${JSON.stringify(`#${order.orderNumber}`)})`, 'the order');
  await until('has("订购商品 (30 种)")', 'the order detail page');
  await until('click("button", "打印")', 'the print button');
  await until('has("PRINT OR EXPORT")', 'the print dialog');
  const downloads = path.join(desktop.env.HOME, 'Downloads');
  const times = [];
  for (let i = 0; i < RUNS; i += 1) {
    // One success toast at a time, so the next one is this run's.
    await until('lacks("图片已生成并开始下载")', 'the last toast to go');
    await until('timeExport("送货单")', 'the export button');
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
