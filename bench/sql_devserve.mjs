#!/usr/bin/env node
// The SQL service through the bridge as development mode serves it
// (`sorv --dev-serve`, loopback HTTP, one kept-alive connection like a page's):
//  1. one "plugin:sql|select" of one products row, call after call;
//  2. the pull's write-back: 15,000 "INSERT OR REPLACE" into products, each
//     awaited before the next, as the front end sends them;
//  3. side by side, the same statements with libsqlite3 directly under
//     SQLite's default journal (DELETE, synchronous FULL) on the same disk
//     (bench_sql_journal, in the shell's own roaming data folder);
//  4. in Chromium, from the served page with the front end's own client: a
//     small call over the page's bridge socket and the same call by POST, and
//     the write-back through the cache's own code (LocalDb.upsertProduct).
//   node bench/sql_devserve.mjs [rows, default 15000] [rows measured under FULL, default 500]
// Uses SORV_BUILD_DIR (default build/). Prints its figures; asserts nothing.

import { execFile } from 'node:child_process';
import http from 'node:http';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { REPO_ROOT } from '../e2e/lib/standin.mjs';
import { startShell } from '../e2e/lib/shell.mjs';
import { launchBrowser } from '../e2e/lib/browser.mjs';
import { bundleClients } from '../e2e/bridge/bundle.mjs';

const ROWS = Number(process.argv[2] ?? 15000);
const FULL_ROWS = Math.min(ROWS, Number(process.argv[3] ?? 500));
const SELECT_ROUNDS = 3000;
const WARM_UP = 200;
const DB = 'sqlite:sorv.db';

const CREATE_PRODUCTS =
  'CREATE TABLE IF NOT EXISTS products (id TEXT PRIMARY KEY, shop_id TEXT, name TEXT NOT NULL, spec TEXT, ' +
  'unit TEXT, cost_price REAL, sell_price REAL, stock REAL DEFAULT 0, stock_alert REAL DEFAULT 0, category TEXT, ' +
  'brand TEXT, barcode TEXT, image_url TEXT, description TEXT, is_active INTEGER DEFAULT 1, created_at TEXT, ' +
  'updated_at TEXT, pending_sync INTEGER DEFAULT 0)';
const UPSERT_PRODUCT =
  'INSERT OR REPLACE INTO products ' +
  '(id,shop_id,name,spec,unit,cost_price,sell_price,stock,stock_alert,category,brand,barcode,image_url,' +
  'description,is_active,created_at,updated_at,pending_sync) ' +
  'VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)';

// The same values as bench/sql_products.h.
function productValues(n) {
  const id = `prod-${n}`;
  return [id, 'shop-1', `复合肥 ${n}`, '50kg', '袋', 80.5, 99.0, n % 300, 10, 'FERTILIZER', '丰收',
    `69${1000000 + n}`, `products/${id}.jpg`, '氮磷钾 15-15-15', 1, '2024-03-01T08:00:00.000Z',
    '2024-03-02T09:30:00.000Z', 0];
}

function bridge(url, token) {
  const { hostname, port } = new URL(url);
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  return (command, args) =>
    new Promise((resolve, reject) => {
      const body = Buffer.from(JSON.stringify(args));
      const request = http.request(
        {
          agent, hostname, port, method: 'POST', path: `/ipc/${encodeURIComponent(command)}`,
          headers: { 'Content-Type': 'application/json', 'Content-Length': body.length, 'X-Bridge-Token': token },
        },
        (response) => {
          const chunks = [];
          response.on('data', (chunk) => chunks.push(chunk));
          response.on('end', () => {
            const answer = JSON.parse(Buffer.concat(chunks).toString('utf8'));
            if (response.statusCode === 200) resolve(answer);
            else reject(new Error(`${command}: ${JSON.stringify(answer)}`));
          });
        },
      );
      request.on('error', reject);
      request.end(body);
    });
}

const quantile = (sorted, q) => sorted[Math.floor(q * (sorted.length - 1))];
const us = (ms) => `${(ms * 1000).toFixed(1)} us`;

const shell = await startShell();
try {
  const call = bridge(shell.url, shell.token);
  await call('plugin:sql|load', { db: DB });
  await call('plugin:sql|execute', { db: DB, query: CREATE_PRODUCTS, values: [] });
  await call('plugin:sql|execute', { db: DB, query: UPSERT_PRODUCT, values: productValues(0) });

  // The same round trip for a command that does almost nothing shows what the
  // HTTP hop and the dispatch cost before SQL is involved.
  const timed = async (command, args) => {
    for (let i = 0; i < WARM_UP; i += 1) await call(command, args);
    const times = [];
    for (let i = 0; i < SELECT_ROUNDS; i += 1) {
      const start = performance.now();
      await call(command, args);
      times.push(performance.now() - start);
    }
    return times.sort((a, b) => a - b);
  };
  const baseline = await timed('plugin:path|join', { paths: ['a', 'b'] });
  const times = await timed('plugin:sql|select', { db: DB, query: 'SELECT * FROM products WHERE id=?', values: ['prod-0'] });

  const writeStart = performance.now();
  for (let n = 0; n < ROWS; n += 1) {
    await call('plugin:sql|execute', { db: DB, query: UPSERT_PRODUCT, values: productValues(n) });
  }
  const writeMs = performance.now() - writeStart;
  const [{ c: stored }] = await call('plugin:sql|select', { db: DB, query: 'SELECT count(*) AS c FROM products', values: [] });

  const journal = path.join(process.env.SORV_BUILD_DIR || path.join(REPO_ROOT, 'build'), 'bench', 'bench_sql_journal');
  const { stdout } = await promisify(execFile)(journal, [shell.home.appConfig, String(ROWS), String(FULL_ROWS)], {
    timeout: 900000,
  });
  const fullMs = Number(/journal DELETE synchronous FULL: ([\d.]+) ms/.exec(stdout)?.[1]);

  console.log(`sql_devserve: ${cpus().length} CPUs, load ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  console.log(`baseline "plugin:path|join" over the bridge: median ${us(quantile(baseline, 0.5))}  p90 ${us(quantile(baseline, 0.9))}`);
  console.log(`select of one row over the bridge: median ${us(quantile(times, 0.5))}  p90 ${us(quantile(times, 0.9))}` +
    `  p99 ${us(quantile(times, 0.99))}  (${SELECT_ROUNDS} calls; target: median under 300 us)`);
  console.log(`write-back over the bridge: ${ROWS} statements in ${writeMs.toFixed(0)} ms ` +
    `(${us(writeMs / ROWS)} each; ${stored} rows stored; target: under 3000 ms)`);
  process.stdout.write(stdout.replace(/^/gm, '  libsqlite3 directly: ').replace(/  libsqlite3 directly: $/, ''));
  if (Number.isFinite(fullMs)) {
    console.log(`bridge with WAL/NORMAL vs. libsqlite3 with DELETE/FULL: ${(fullMs / writeMs).toFixed(1)} times faster ` +
      '(target: at least 20)');
  }
  await inChromium(shell);
} finally {
  await shell.stop();
}

async function inChromium(target) {
  const browser = await launchBrowser();
  try {
    const page = await browser.page();
    await page.goto(target.url);
    await page.evaluate(await bundleClients());
    const figures = await page.evaluate(async (rows) => {
      const c = window.SorvClients;
      const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
      const perCall = async (options) => {
        for (let i = 0; i < 100; i++) await c.invoke('plugin:path|join', { paths: ['ab', 'cd'] }, options);
        const batches = [];
        for (let b = 0; b < 20; b++) {
          const t0 = performance.now();
          for (let i = 0; i < 50; i++) await c.invoke('plugin:path|join', { paths: ['ab', 'cd'] }, options);
          batches.push((performance.now() - t0) / 50);
        }
        return median(batches);
      };
      // Call options send a call by POST: the socket carries none.
      const socket = await perCall(undefined);
      const post = await perCall({ headers: {} });
      await c.LocalDb.getProducts();
      const t0 = performance.now();
      for (let n = 0; n < rows; n++) {
        await c.LocalDb.upsertProduct({ id: `page-${n}`, name: `复合肥 ${n}`, spec: '50kg', unit: '袋', sell_price: 99,
          stock: n % 300, is_active: true, updated_at: '2024-03-02T09:30:00.000Z' });
      }
      return { socket, post, writeBack: performance.now() - t0 };
    }, ROWS);
    console.log(`in Chromium, the page's client: small call over the bridge socket ${us(figures.socket)}, by POST ` +
      `${us(figures.post)} (${(figures.post / figures.socket).toFixed(1)} times)`);
    console.log(`in Chromium, the write-back through LocalDb: ${ROWS} rows in ${figures.writeBack.toFixed(0)} ms ` +
      `(${us(figures.writeBack / ROWS)} a row)`);
  } finally {
    await browser.close();
  }
}
