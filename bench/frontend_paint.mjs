#!/usr/bin/env node
// First paint of the sign-in page in headless Chromium, served by the real
// shell (`sorv --dev-serve`) on a fresh computer (no stored sign-in).
//   node bench/frontend_paint.mjs [runs, default 5]
// Prints the browser's paint entries and when the sign-in form was in the
// document, counted from the start of the navigation; asserts nothing.

import { launchBrowser } from '../e2e/lib/browser.mjs';
import { startShell } from '../e2e/lib/shell.mjs';

const RUNS = Number(process.argv[2] ?? 5);

function watchForm() {
  window.__formAt = null;
  new MutationObserver((_, observer) => {
    if (document.querySelector('input[placeholder="邮箱地址"]')) {
      window.__formAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function oneRun() {
  const shell = await startShell();
  const browser = await launchBrowser();
  try {
    await browser.context.addInitScript(watchForm);
    const page = await browser.page();
    await page.goto(shell.url);
    await page.getByPlaceholder('邮箱地址').waitFor();
    await page.waitForTimeout(100);
    return await page.evaluate(() => {
      const paint = Object.fromEntries(performance.getEntriesByType('paint').map((e) => [e.name, e.startTime]));
      const [nav] = performance.getEntriesByType('navigation');
      return {
        firstPaint: paint['first-paint'],
        firstContentfulPaint: paint['first-contentful-paint'],
        domContentLoaded: nav.domContentLoadedEventEnd,
        formInDocument: window.__formAt,
      };
    });
  } finally {
    await browser.close();
    await shell.stop();
  }
}

const runs = [];
for (let i = 0; i < RUNS; i += 1) runs.push(await oneRun());
const row = (label, key) => {
  const values = runs.map((r) => r[key]).filter((v) => typeof v === 'number');
  const text = values.length ? `${Math.round(median(values))} ms (min ${Math.round(Math.min(...values))}, ` +
    `max ${Math.round(Math.max(...values))})` : 'not reported';
  console.log(`  ${label.padEnd(34)} ${text}`);
};
console.log(`frontend_paint: sign-in page, median of ${RUNS} fresh starts, from navigation start`);
row('first-paint', 'firstPaint');
row('first-contentful-paint', 'firstContentfulPaint');
row('DOMContentLoaded end', 'domContentLoaded');
row('sign-in form in the document', 'formInDocument');
