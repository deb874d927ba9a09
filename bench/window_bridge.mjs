// The window's bridge, timed inside the page: the real window beside the
// floor, a bare WebKitGTK program that answers a script message with a reply
// (bench/bare), both running side by side in the same run. The real window
// runs the front end's own bridge client (bundled from frontend/core/bridge),
// so its cost counts; the floor's page calls postMessage itself and parses the
// answer's JSON text, the least a caller that wants the value can do. Timed: a
// 16-byte call (16 bytes of JSON arguments), a 1 MB file write, the same bytes
// sent to a granted command that no service answers (the road alone), a 1 MB
// answer, 1,000 calls in flight, and in the real window the pull's write-back
// of 15,000 products one statement at a time.
//
// A machine that others load too slows both programs by turns, so the two
// take short batches in turn, each figure's rounds one after the other, the
// program that starts a round alternating. Medians over the rounds are printed
// with the ratio to the floor and the machine's load before and after.
// Asserts nothing.
//
// A script message carries no bytes, so both programs send the 1 MB of bytes
// as a POST to their own scheme. The floor writes the file as the shell does
// (beside the target, synced, renamed into place): under a TMPDIR on a memory
// file system (TMPDIR=/dev/shm) the syncs cost nothing on either side; on a
// disk they dominate the write.
//
//   SORV_BUILD_DIR=build node bench/window_bridge.mjs [rounds, default 15] [write-back rows, default 15000]
//
// SORV_BENCH_CLIENTS=<file> runs a bundle of the clients saved earlier (from
// bundleClients) instead of today's, to set an older build beside a newer one.

import { spawn } from 'node:child_process';
import { mkdir, readFile } from 'node:fs/promises';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

import { bundleClients } from '../e2e/bridge/bundle.mjs';
import { BUILD_DIR, exitOf, startDesktop } from '../e2e/gui/harness.mjs';

const ROUNDS = Number(process.argv[2] ?? 15);
const ROWS = Number(process.argv[3] ?? 15000);

// The roads each page times: `json(command, args)` answers the decoded value,
// `bytes(command, data, options)` sends raw bytes.
const SORV_ROADS = `{
  json: (command, args) => window.SorvClients.invoke(command, args),
  bytes: (command, data, options) => window.SorvClients.invoke(command, data, options),
}`;
const BARE_ROADS = `{
  json: async (command, args) =>
    JSON.parse(await window.webkit.messageHandlers.bare.postMessage(command + '\\n' + JSON.stringify(args))),
  bytes: (command, data) => fetch(command === 'plugin:fs|write_file' ? '/ipc/write' : '/ipc/road',
    { method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: data }).then((r) => r.json()),
}`;

// (Each script goes to its page as one line: no line comments inside them.)
// The 1 MB answer is an SQL select of 1,000 rows of 1,000 characters; the
// floor answers the same text.
const SETUP = (roads) => `
  const roads = ${roads};
  const small = { paths: ['ab', 'cd'] };
  const data = new Uint8Array(1024 * 1024);
  for (let i = 0; i < data.length; i++) data[i] = (i * 31) & 255;
  const options = { headers: { path: encodeURIComponent('sorv-bench.bin'), options: JSON.stringify({ baseDir: 7 }) } };
  const db = await roads.json('plugin:sql|load', { db: 'sqlite:bench.db' });
  for (const query of ['DROP TABLE IF EXISTS bench_rows', 'CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, body TEXT)',
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) " +
    "INSERT INTO bench_rows SELECT i, replace(hex(zeroblob(500)), '0', 'x') FROM n"])
    await roads.json('plugin:sql|execute', { db, query, values: [] });
  const select = { db, query: 'SELECT id, body FROM bench_rows ORDER BY id', values: [] };
  const joined = await roads.json('plugin:path|join', small);
  const rows = (await roads.json('plugin:sql|select', select)).length;
  for (let i = 0; i < 200; i++) await roads.json('plugin:path|join', small);
  for (let i = 0; i < 5; i++) await roads.bytes('plugin:fs|write_file', data, options);
  window.sorvBench = {
    small: () => roads.json('plugin:path|join', small),
    write: () => roads.bytes('plugin:fs|write_file', data, options),
    road: () => roads.bytes('plugin:fs|write', data, options).catch(() => {}),
    answer: () => roads.json('plugin:sql|select', select),
  };
  return { joined, rows };
`;

// One round of a figure: calls made one after the other in a batch (the
// page's clock is coarse, a millisecond in WebKitGTK), or 1,000 at once.
const FIGURES = [
  { key: 'small', label: '16-byte call plugin:path|join', calls: 100, digits: 3 },
  { key: 'write', label: '1 MB plugin:fs|write_file', calls: 8, digits: 2 },
  { key: 'road', label: '  the same, unanswered', calls: 8, digits: 2 },
  { key: 'answer', label: '1 MB answer plugin:sql|select', calls: 6, digits: 2 },
  { key: 'burst', label: '1,000 calls in flight', digits: 1 },
];
const ROUND = ({ key, calls }) => key === 'burst'
  ? `const t0 = performance.now(); await Promise.all(Array.from({ length: 1000 }, () => window.sorvBench.small()));
     return performance.now() - t0;`
  : `const once = window.sorvBench.${key}; const t0 = performance.now();
     for (let i = 0; i < ${calls}; i++) await once();
     return (performance.now() - t0) / ${calls};`;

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
const load = () => loadavg().map((l) => l.toFixed(1)).join(' ');
const oneLine = (script) => script.replace(/\n/g, ' ');

// The floor, kept running: a script a line in, an answer a line out.
function startFloor(env) {
  const child = spawn(path.join(BUILD_DIR, 'bench', 'bench_bare_webview'), [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => waiting.shift()?.resolve(line));
  child.on('exit', (code, signal) => {
    for (const w of waiting.splice(0)) w.reject(new Error(`the floor ended (${code ?? signal})`));
  });
  return {
    async run(script) {
      const line = new Promise((resolve, reject) => waiting.push({ resolve, reject }));
      child.stdin.write(`${oneLine(script)}\n`);
      const value = JSON.parse(await line);
      if (value?.error) throw new Error(`the floor's page: ${value.error}`);
      return value;
    },
    async stop() {
      child.stdin.end();
      await exitOf(child, 10000).catch(() => child.kill());
    },
  };
}

const clients = process.env.SORV_BENCH_CLIENTS
  ? await readFile(process.env.SORV_BENCH_CLIENTS, 'utf8')
  : await bundleClients();
const desktop = await startDesktop();
let floor;
try {
  await mkdir(path.join(desktop.env.HOME, 'Downloads'), { recursive: true });
  const app = desktop.start({ binary: 'sorv-faulty', control: true });
  app.once('exit', (code, signal) => console.error(`sorv ended (${code ?? signal}):\n${app.output.slice(-3000)}`));
  const control = await desktop.control();
  await control.pageReady();
  await control.evalJs(`(0, eval)(${JSON.stringify(clients)}); return true;`);
  floor = startFloor(desktop.env);
  const programs = {
    sorv: async (script) => {
      const answer = await control.send(`eval-js ${oneLine(script)}`, 180000);
      if (!answer.ok) throw new Error(answer.error);
      return answer.value;
    },
    floor: (script) => floor.run(script),
  };

  const checks = { sorv: await programs.sorv(SETUP(SORV_ROADS)), floor: await programs.floor(SETUP(BARE_ROADS)) };
  for (const [who, answered] of Object.entries(checks)) {
    if (answered.joined !== checks.floor.joined || answered.rows !== 1000)
      throw new Error(`${who} answered something else: ${JSON.stringify(answered)}`);
  }

  const loadBefore = load();
  const figures = { sorv: {}, floor: {} };
  for (const figure of FIGURES) {
    const script = ROUND(figure);
    for (let round = 0; round < ROUNDS; round++) {
      const order = round % 2 ? ['floor', 'sorv'] : ['sorv', 'floor'];
      for (const who of order) (figures[who][figure.key] ??= []).push(await programs[who](script));
    }
  }
  const loadAfter = load();
  const writeBack = ROWS > 0 ? await control.send(`eval-js ${oneLine(WRITE_BACK(ROWS))}`, 600000) : null;

  console.log(`window bridge, in the page, under Xvfb: ${cpus().length} CPUs, load ${loadBefore} before, ` +
    `${loadAfter} after; ${ROUNDS} rounds taken in turn, medians`);
  console.log('                                    sorv      floor  sorv / floor   target');
  for (const { key, label, digits } of FIGURES) {
    const s = median(figures.sorv[key]);
    const b = median(figures.floor[key]);
    const ratio = s / b;
    console.log(`  ${label.padEnd(30)}${ms(s, digits).padStart(12)}${ms(b, digits).padStart(12)}` +
      `${ratio.toFixed(2).padStart(9)} ${ratio <= 1.3 ? ' ' : '!'}   <= 1.30`);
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
  await floor?.stop();
  await desktop.stop();
}
