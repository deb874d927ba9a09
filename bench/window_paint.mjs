#!/usr/bin/env node
// From exec to the sign-in page's first pixels on the screen, and the memory
// (PSS) of the program with all its browser-engine processes once idle, for
// the shipped program and, beside it in the same run, a bare WebKitGTK window
// of the same size showing the same page (served by `sorv --dev-serve`), with
// the engine's default compositing and with compositing off.
//   SORV_BUILD_DIR=build node bench/window_paint.mjs [runs, default 3]
// Pixels are watched with the X helper's screenshot poll (every few ms, from
// outside the program). Prints figures beside the targets; asserts nothing.

import { spawn } from 'node:child_process';
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';

import { BUILD_DIR, TITLE, exitOf, sleep, startDesktop } from '../e2e/gui/harness.mjs';
import { startShell } from '../e2e/lib/shell.mjs';

const RUNS = Number(process.argv[2] ?? 3);
// The sign-in page has a gradient, a logo and text: thousands of colours; a
// view that has drawn nothing yet has one.
const DRAWN_COLOURS = 500;
const IDLE_MS = 6000;

async function children(pid) {
  const found = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (parent === pid) found.push(Number(entry));
  }
  return found;
}

// PSS of the process and everything it started, in MB.
async function pss(pid) {
  let kb = 0;
  const todo = [pid];
  while (todo.length) {
    const next = todo.pop();
    const rollup = await readFile(`/proc/${next}/smaps_rollup`, 'utf8').catch(() => '');
    kb += Number(rollup.match(/^Pss:\s+(\d+)/m)?.[1] ?? 0);
    todo.push(...(await children(next)));
  }
  return kb / 1024;
}

function xtoolPaint(desktop, title) {
  const watcher = spawn(path.join(BUILD_DIR, 'sorv-xtool'), ['paint', title, String(DRAWN_COLOURS)], {
    env: desktop.env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let out = '';
  watcher.stdout.on('data', (d) => (out += d));
  return exitOf(watcher, 90000).then(() => JSON.parse(out.trim()));
}

async function oneRun(desktop, { binary, args = [], title, extraEnv = {} }) {
  const painted = xtoolPaint(desktop, title);
  await sleep(50);  // the watcher is polling before the program starts
  const started = Date.now();
  const child = desktop.start({ binary, args, extraEnv });
  const seen = await painted;
  await sleep(IDLE_MS);
  const memory = await pss(child.pid);
  child.kill('SIGTERM');
  await exitOf(child, 10000).catch(() => child.kill('SIGKILL'));
  await sleep(300);
  return { mapped: seen.mapped - started, painted: seen.painted === null ? NaN : seen.painted - started, memory };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const desktop = await startDesktop();
const shell = await startShell();
try {
  const subjects = [
    { name: 'sorv (the shipped program)', binary: 'sorv', title: TITLE },
    { name: 'bare WebKitGTK window, default compositing', binary: 'bench/bench_bare_window', args: [shell.url], title: 'bare WebKitGTK' },
    { name: 'bare WebKitGTK window, compositing off', binary: 'bench/bench_bare_window', args: [shell.url, '--no-compositing'], title: 'bare WebKitGTK' },
  ];
  const results = [];
  for (const subject of subjects) {
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await oneRun(desktop, subject));
    results.push({ subject, runs });
  }
  console.log(`window_paint: sign-in page, 1280 × 800 under Xvfb, median of ${RUNS} starts (first pixels: >= ${DRAWN_COLOURS} colours)`);
  const fmt = (values, unit, digits = 0) => `${median(values).toFixed(digits)} ${unit} (min ${Math.min(...values).toFixed(digits)}, max ${Math.max(...values).toFixed(digits)})`;
  for (const { subject, runs } of results) {
    console.log(`  ${subject.name}`);
    console.log(`    exec to window mapped      ${fmt(runs.map((r) => r.mapped), 'ms')}`);
    console.log(`    exec to first pixels       ${fmt(runs.map((r) => r.painted), 'ms')}`);
    console.log(`    idle PSS, all processes    ${fmt(runs.map((r) => r.memory), 'MB', 1)}`);
  }
  console.log('  targets for sorv: first pixels within 1500 ms, idle PSS under 250 MB');
} finally {
  await shell.stop?.();
  await desktop.stop();
}
