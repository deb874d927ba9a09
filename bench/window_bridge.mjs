// The window's bridge, timed inside the page, in the real window and, side by
// side in the same run, in a bare WebKitGTK program with the same transports
// and nothing of the shell behind them (bench/bare). Both pages run the front
// end's own bridge client (bundled from frontend/core/bridge), so its cost
// counts: a 16-byte call (16 bytes of JSON arguments), a 1 MB file write, a
// 1 MB answer, 1,000 calls at once, and in the real window the pull's
// write-back of 15,000 products one statement at a time. Rounds alternate
// between the two programs; medians are printed with their ratio and the
// targets, and the machine's load. Asserts nothing.
//
// The file write is the shell's whole command: the folder scope's check, and
// the file written beside its target, synced and renamed into place. Under a
// TMPDIR on a memory file system (TMPDIR=/dev/shm) the syncs cost nothing and
// the figure is the bridge's and the scope's; on a disk they dominate it. The
// row below it sends the same bytes to a granted command that no service
// answers: the road alone.
//
//   SORV_BUILD_DIR=build node bench/window_bridge.mjs [rounds, default 5] [write-back rows, default 15000]
//
// SORV_BENCH_CLIENTS=<file> runs a bundle of the clients saved earlier (from
// bundleClients) instead of today's, to set an older build beside a newer one.

import { execFile } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { bundleClients } from '../e2e/bridge/bundle.mjs';
import { BUILD_DIR, exitOf, startDesktop } from '../e2e/gui/harness.mjs';

const ROUNDS = Number(process.argv[2] ?? 5);
const ROWS = Number(process.argv[3] ?? 15000);

// (The script goes to the window as one line: no line comments inside it.)
// The page's clock is coarse (a millisecond in WebKitGTK), so small figures
// come from batches of calls made one after the other. The 1 MB answer is an
// SQL select of 1,000 rows of 1,000 characters; the bare program answers the
// same text for it.
const MEASURE = `
  const c = window.SorvClients;
  const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
  const small = { paths: ['ab', 'cd'] };
  for (let i = 0; i < 50; i++) await c.invoke('plugin:path|join', small);
  const perCall = [];
  for (let batch = 0; batch < 40; batch++) {
    const t0 = performance.now();
    for (let i = 0; i < 50; i++) await c.invoke('plugin:path|join', small);
    perCall.push((performance.now() - t0) / 50);
  }
  const data = new Uint8Array(1024 * 1024);
  for (let i = 0; i < data.length; i++) data[i] = (i * 31) & 255;
  const options = { headers: { path: encodeURIComponent('sorv-bench.bin'), options: JSON.stringify({ baseDir: 7 }) } };
  await c.invoke('plugin:fs|write_file', data, options);
  const writes = [];
  for (let batch = 0; batch < 8; batch++) {
    const t0 = performance.now();
    for (let i = 0; i < 5; i++) await c.invoke('plugin:fs|write_file', data, options);
    writes.push((performance.now() - t0) / 5);
  }
  const roads = [];
  for (let batch = 0; batch < 8; batch++) {
    const t0 = performance.now();
    for (let i = 0; i < 5; i++) await c.invoke('plugin:fs|write', data, options).catch(() => {});
    roads.push((performance.now() - t0) / 5);
  }
  const db = await c.invoke('plugin:sql|load', { db: 'sqlite:bench.db' });
  for (const query of ['DROP TABLE IF EXISTS bench_rows', 'CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, body TEXT)',
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) " +
    "INSERT INTO bench_rows SELECT i, replace(hex(zeroblob(500)), '0', 'x') FROM n"])
    await c.invoke('plugin:sql|execute', { db, query, values: [] });
  const select = { db, query: 'SELECT id, body FROM bench_rows ORDER BY id', values: [] };
  let rows = (await c.invoke('plugin:sql|select', select)).length;
  const answers = [];
  for (let batch = 0; batch < 8; batch++) {
    const t0 = performance.now();
    for (let i = 0; i < 4; i++) rows = (await c.invoke('plugin:sql|select', select)).length;
    answers.push((performance.now() - t0) / 4);
  }
  const bursts = [];
  for (let round = 0; round < 6; round++) {
    const t0 = performance.now();
    await Promise.all(Array.from({ length: 1000 }, () => c.invoke('plugin:path|join', small)));
    bursts.push(performance.now() - t0);
  }
  return { small: median(perCall), write: median(writes), road: median(roads), answer: median(answers), rows,
    burst: median(bursts.slice(1)) };
`;

const WRITE_BACK = (rows) => `
  const c = window.SorvClients;
  const product = (n) => ({ id: 'prod-' + n, shop_id: 'shop-1', name: '复合肥 ' + n, spec: '50kg', unit: '袋',
    cost_price: 80.5, sell_price: 99, stock: n % 300, stock_alert: 10, category: 'FERTILIZER', brand: '丰收',
    barcode: '69' + (1000000 + n), image_url: 'products/prod-' + n + '.jpg', description: '氮磷钾 15-15-15',
    is_active: true, created_at: '2024-03-01T08:00:00.000Z', updated_at: '2024-03-02T09:30:00.000Z' });
  await c.LocalDb.getProducts();
  const t0 = performance.now();
  for (let n = 0; n < ${rows}; n++) await c.LocalDb.upsertProduct(product(n));
  const ms = performance.now() - t0;
  return { ms, stored: (await c.LocalDb.getProducts()).length };
`;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const ms = (v, digits = 3) => `${v.toFixed(digits)} ms`;

const clients = process.env.SORV_BENCH_CLIENTS
  ? await readFile(process.env.SORV_BENCH_CLIENTS, 'utf8')
  : await bundleClients();
const desktop = await startDesktop();
try {
  await mkdir(path.join(desktop.env.HOME, 'Downloads'), { recursive: true });
  const script = path.join(desktop.root, 'bare-bench.js');
  await writeFile(script, `(0, eval)(${JSON.stringify(clients)});\n${MEASURE}`);
  const bareRun = async () => {
    const { stdout } = await promisify(execFile)(path.join(BUILD_DIR, 'bench', 'bench_bare_webview'), [script], {
      env: desktop.env,
      timeout: 180000,
    });
    return JSON.parse(stdout.trim().split('\n').at(-1));
  };

  const app = desktop.start({ binary: 'sorv-faulty', control: true });
  const control = await desktop.control();
  await control.pageReady();
  await control.evalJs(`(0, eval)(${JSON.stringify(clients)}); return true;`);
  const sorvRun = async () => {
    const answer = await control.send(`eval-js ${MEASURE.replace(/\n/g, ' ')}`, 180000);
    if (!answer.ok) throw new Error(answer.error);
    return answer.value;
  };

  app.once('exit', (code, signal) => console.error(`sorv ended (${code ?? signal}):\n${app.output.slice(-3000)}`));
  const figures = { sorv: [], bare: [] };
  for (let round = 0; round < ROUNDS; round++) {
    figures.sorv.push(await sorvRun());
    figures.bare.push(await bareRun());
  }
  const writeBack = ROWS > 0 ? await control.send(`eval-js ${WRITE_BACK(ROWS).replace(/\n/g, ' ')}`, 600000) : null;

  const pick = (who, key) => median(figures[who].map((f) => f[key]));
  console.log(`window bridge, in the page, under Xvfb: ${cpus().length} CPUs, load ${loadavg().map((l) => l.toFixed(1)).join(' ')}, ` +
    `${ROUNDS} alternating rounds, medians`);
  console.log('                              sorv          bare WebKitGTK   sorv / bare   target (sorv)');
  for (const [key, label, target, digits] of [
    ['small', '16-byte call plugin:path|join', '< 0.5 ms', 3],
    ['write', '1 MB plugin:fs|write_file', '< 45 ms', 2],
    ['road', '  the same, unanswered', '', 2],
    ['answer', '1 MB answer plugin:sql|select', '', 2],
    ['burst', '1,000 calls at once', '< 60 ms', 1],
  ]) {
    const s = pick('sorv', key);
    const b = pick('bare', key);
    console.log(`  ${label.padEnd(28)}${ms(s, digits).padStart(12)}  ${ms(b, digits).padStart(14)}  ${(s / b).toFixed(2).padStart(12)}   ${target}`);
  }
  if (writeBack?.ok) {
    const { ms: took, stored } = writeBack.value;
    console.log(`  write-back of ${ROWS} products, one statement at a time: ${ms(took, 0)} (${ms(took / ROWS)} a row, ` +
      `${stored} stored)   target < 8000 ms`);
  } else if (writeBack) {
    console.log(`  write-back failed: ${writeBack.error}`);
  }

  await control.send('tray-menu quit').catch(() => {});
  control.close();
  await exitOf(app, 10000).catch(() => {});
} finally {
  await desktop.stop();
}
