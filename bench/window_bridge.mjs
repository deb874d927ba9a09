// Round trips through the real window's bridge (the sorv://app scheme), timed
// inside the page: a small call, a 1 MB file write, and a thousand calls at
// once. Prints figures beside their targets; asserts nothing.
//
//   SORV_BUILD_DIR=build node bench/window_bridge.mjs

import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { exitOf, startDesktop } from '../e2e/gui/harness.mjs';

// The page's clock is coarse (a few milliseconds), so sub-millisecond figures
// come from batches of calls made one after the other.
const PAGE_HELPERS = `
  const call = (command, body, headers = { 'Content-Type': 'application/json' }) =>
    fetch('/ipc/' + encodeURIComponent(command), { method: 'POST', headers, body }).then(async (r) => {
      if (r.status !== 200) throw new Error(command + ': ' + (await r.text()));
      return r.arrayBuffer();
    });
  const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
  const small = JSON.stringify({ paths: ['ab', 'cd'] });
`;

const SMALL = `${PAGE_HELPERS}
  for (let i = 0; i < 50; i++) await call('plugin:path|join', small);
  const perCall = [];
  for (let batch = 0; batch < 40; batch++) {
    const t0 = performance.now();
    for (let i = 0; i < 25; i++) await call('plugin:path|join', small);
    perCall.push((performance.now() - t0) / 25);
  }
  return { median: median(perCall), bytes: small.length };
`;

const WRITE = `${PAGE_HELPERS}
  const data = new Uint8Array(1024 * 1024);
  for (let i = 0; i < data.length; i++) data[i] = (i * 31) & 255;
  const headers = { 'Content-Type': 'application/octet-stream', path: encodeURIComponent('sorv-bench.bin'), options: JSON.stringify({ baseDir: 7 }) };
  await call('plugin:fs|write_file', data, headers);
  const times = [];
  for (let i = 0; i < 20; i++) {
    const t0 = performance.now();
    await call('plugin:fs|write_file', data, headers);
    times.push(performance.now() - t0);
  }
  return { median: median(times), max: Math.max(...times) };
`;

const BURST = `${PAGE_HELPERS}
  const times = [];
  for (let round = 0; round < 6; round++) {
    const t0 = performance.now();
    await Promise.all(Array.from({ length: 1000 }, () => call('plugin:path|join', small)));
    times.push(performance.now() - t0);
  }
  return { median: median(times.slice(1)), first: times[0] };
`;

const fmt = (ms) => `${ms.toFixed(3)} ms`;

const desktop = await startDesktop();
try {
  await mkdir(path.join(desktop.env.HOME, 'Downloads'), { recursive: true });
  const app = desktop.start({ binary: 'sorv-faulty', control: true });
  const control = await desktop.control();
  await control.pageReady();

  const small = await control.evalJs(SMALL);
  const write = await control.evalJs(WRITE);
  const burst = await control.evalJs(BURST);

  console.log('window bridge round trips (in the page, real window under Xvfb)');
  console.log(`  ${small.bytes}-byte call plugin:path|join   median ${fmt(small.median)}   target < 0.30 ms`);
  console.log(`  1 MB plugin:fs|write_file          median ${fmt(write.median)}   (max ${fmt(write.max)})   target < 35 ms`);
  console.log(`  1,000 calls at once                median ${fmt(burst.median)}   (first round ${fmt(burst.first)})   target < 30 ms`);

  await control.send('tray-menu quit').catch(() => {});
  control.close();
  await exitOf(app, 10000).catch(() => {});
} finally {
  await desktop.stop();
}
