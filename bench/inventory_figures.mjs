#!/usr/bin/env node
// The inventory's counters and its sort by stock over many products, as the
// front end ships them, run in headless Chromium.
//   node bench/inventory_figures.mjs [products, default 10000] [runs, default 200]
// Prints the figures; asserts nothing.

import { fileURLToPath } from 'node:url';

import { build } from 'vite';

import { launchBrowser } from '../e2e/lib/browser.mjs';

const PRODUCTS = Number(process.argv[2] ?? 10000);
const RUNS = Number(process.argv[3] ?? 200);

async function bundle() {
  const [result] = [].concat(await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: true,
      lib: { entry: fileURLToPath(new URL('./inventory_figures_entry.mjs', import.meta.url)), formats: ['iife'],
        name: 'Inventory', fileName: 'inventory' },
    },
  }));
  return `${result.output.find((item) => item.type === 'chunk').code}\nwindow.Inventory = Inventory;`;
}

// Runs in the page: products as the pull gives them (a few inactive, stocks with many ties), then each step timed.
function measure({ count, runs }) {
  const categories = ['PESTICIDE', 'FERTILIZER', 'SEED', 'TOOL', 'FEED', 'OTHER'];
  const products = Array.from({ length: count }, (_, i) => ({
    id: `p${i}`, shop_id: 's', name: `商品${i + 1}`, spec: `${(i % 20) + 1}kg`, unit: '袋', category: categories[i % 6],
    brand: `品牌${i % 40}`, cost_price: 8 + (i % 80), sell_price: 10 + (i % 90), stock: (i * 7919) % 50,
    stock_alert: i % 3 === 0 ? null : 5, image_url: null, is_active: i % 97 !== 0, created_at: '', updated_at: '',
  }));
  const { inventoryFigures, activeByStock, stockListOf } = window.Inventory;
  const time = (step) => {
    const times = [];
    for (let i = 0; i < runs; i += 1) {
      // A new list each run, as after a pull or an adjustment: nothing is memoised across runs.
      const list = products.slice();
      const start = performance.now();
      step(list);
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    return { median: times[Math.floor(runs / 2)], p90: times[Math.floor(runs * 0.9)], max: times[runs - 1] };
  };
  return {
    counters: time((list) => inventoryFigures(list)),
    sort: time((list) => activeByStock(list)),
    both: time((list) => {
      inventoryFigures(list);
      activeByStock(list);
    }),
    filter: time((list) => stockListOf(list, '商品12', 'all')),
  };
}

const browser = await launchBrowser();
try {
  const page = await browser.page();
  await page.goto('about:blank');
  await page.addScriptTag({ content: await bundle() });
  const figures = await page.evaluate(measure, { count: PRODUCTS, runs: RUNS });
  const ms = (value) => `${value.toFixed(2)} ms`;
  console.log(`inventory_figures: ${PRODUCTS} products, ${RUNS} runs each, headless Chromium`);
  for (const [label, f] of [['counters (low, out, value)', figures.counters], ['sort by stock', figures.sort],
    ['counters and sort together', figures.both], ['search of the sorted list', figures.filter]]) {
    console.log(`  ${label.padEnd(28)} median ${ms(f.median)}, p90 ${ms(f.p90)}, max ${ms(f.max)}`);
  }
} finally {
  await browser.close();
}
