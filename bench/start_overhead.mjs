// What scripts/start.sh adds to a start when nothing has changed: the set-up
// check, the no-op build of the program, and the wait for the stand-in's
// ready line. Prints figures beside their targets; asserts nothing.
//
//   SORV_BUILD_DIR=build node bench/start_overhead.mjs

import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';

import { freePort, startProcess } from '../e2e/lib/process.mjs';
import { REPO_ROOT } from '../e2e/lib/standin.mjs';

const run = promisify(execFile);
const ROUNDS = 7;
const env = { ...process.env, SORV_BUILD_DIR: path.resolve(process.env.SORV_BUILD_DIR || 'build') };

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const fmt = (ms) => `${ms.toFixed(0).padStart(5)} ms`;

async function timed(step) {
  const times = [];
  for (let i = 0; i < ROUNDS; i++) {
    const t0 = performance.now();
    await step();
    times.push(performance.now() - t0);
  }
  return { median: median(times), max: Math.max(...times) };
}

const setup = await timed(() => run('bash', [path.join(REPO_ROOT, 'scripts', 'setup.sh')], { env }));
const build = await timed(() => run('bash', [path.join(REPO_ROOT, 'scripts', 'build.sh'), '--target', 'sorv'], { env }));
const standin = await timed(async () => {
  const port = await freePort();
  const proc = await startProcess(process.execPath, [path.join(REPO_ROOT, 'e2e', 'standin', 'server.mjs'), '--port', String(port)], {
    ready: /^standin listening on /,
    name: 'stand-in',
  });
  await proc.stop();
});

console.log(`scripts/start.sh before the window opens, nothing changed (median of ${ROUNDS})`);
const line = (label, figure, tail) => console.log(`  ${label.padEnd(46)}${figure}   ${tail}`);
line('set-up check (setup.sh)', fmt(setup.median), `(max ${fmt(setup.max)})   target < 200 ms`);
line('build of the program (build.sh --target sorv)', fmt(build.median), `(max ${fmt(build.max)})   target < 500 ms`);
line('stand-in up to its ready line', fmt(standin.median), `(max ${fmt(standin.max)})   target < 1000 ms`);
line('together', fmt(setup.median + build.median + standin.median), 'target < 1500 ms');
