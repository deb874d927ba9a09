#!/usr/bin/env node
// Sign-in to the pull written into the cache, in the real window (Xvfb, the
// test executable, the stand-in) for a shop of 10,000 products, 10,000 orders
// and 2,000 customers. Each run starts on a fresh cache and times, from the
// click on "邮箱登录": the pulled lists on screen ("上次同步") and the
// write-back done (the cache file, read by the sqlite3 program, notes the
// pull's time, which is written after its rows). Prints the figures; asserts
// nothing (target: write-back done under 2 s).
//
//   SORV_BUILD_DIR=build node bench/window_pull.mjs [runs, default 3]

import { execFile } from 'node:child_process';
import { rm } from 'node:fs/promises';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { startDesktop, waitFor } from '../e2e/gui/harness.mjs';
import { OWNER, pageHands } from '../e2e/gui/page-hands.mjs';
import { startStandin } from '../e2e/lib/standin.mjs';

const RUNS = Number(process.argv[2] ?? 3);
const SHOP = { products: 10000, customers: 2000, orders: 10000 };
const run = promisify(execFile);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (values) => `${Math.round(median(values))} ms median (min ${Math.round(Math.min(...values))}, max ${Math.round(Math.max(...values))})`;

// The cache file as another program reads it: the time of the pull written last.
async function cacheState(file) {
  const query = "SELECT value AS synced FROM sync_meta WHERE key='last_synced_at'";
  const out = await run('sqlite3', ['-json', file, query]).then((r) => r.stdout, () => '');
  return JSON.parse(out || '[{}]')[0] ?? {};
}

// Fills the sign-in form and clicks "邮箱登录"; answers when the click was made, by this process's clock.
async function clickSignIn(hands) {
  await hands.until('has("邮箱登录")', 'the sign-in page', 45000);
  await hands.run(`fill('input[placeholder="邮箱地址"]', ${JSON.stringify(OWNER.email)})`);
  await hands.run(`fill('input[placeholder="密码（至少 6 位）"]', ${JSON.stringify(OWNER.password)})`);
  const sent = performance.now();
  await hands.run('click("button", "邮箱登录")');
  return (sent + performance.now()) / 2;
}

const standin = await startStandin();
await standin.control.seed(SHOP);
const desktop = await startDesktop();
const db = path.join(desktop.roamingDir, 'sorv.db');
const times = { shown: [], written: [] };
const load = loadavg()[0];
try {
  for (let i = 0; i < RUNS; i += 1) {
    await rm(desktop.roamingDir, { recursive: true, force: true });
    const app = desktop.start({ binary: 'sorv-faulty', control: true });
    const control = await desktop.control();
    await control.pageReady();
    const hands = pageHands(control);
    const clicked = await clickSignIn(hands);
    let shown = null;
    let written = null;
    await waitFor(async () => {
      const now = performance.now() - clicked;
      if (shown === null && (await hands.run('has("上次同步")'))) shown = now;
      if (written === null && (await cacheState(db)).synced) written = now;
      return shown !== null && written !== null;
    }, { what: 'the write-back', timeout: 180000, interval: 20 });
    times.shown.push(shown);
    times.written.push(written);
    control.close();
    app.kill('SIGKILL');
    await new Promise((resolve) => app.once('exit', resolve));
  }
  const cores = cpus().length;
  console.log(`window_pull: ${SHOP.products} products, ${SHOP.orders} orders, ${SHOP.customers} customers; ${RUNS} runs, fresh cache each`);
  console.log(`  load average ${load.toFixed(2)} on ${cores} cores at the start`);
  console.log(`  sign-in click to the lists on screen       ${figure(times.shown)}`);
  console.log(`  sign-in click to the write-back done       ${figure(times.written)}   (target < 2000 ms)`);
  console.log(`  load average ${loadavg()[0].toFixed(2)} at the end`);
} finally {
  await desktop.stop();
  await standin.stop();
}
