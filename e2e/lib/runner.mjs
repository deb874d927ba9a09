// Runs the browser, GUI and other end-to-end test files side by side. The
// service's origin is compiled into the build, so every file's stand-in
// listens on the same port; each file therefore gets a network namespace of
// its own (`unshare -n`, loopback up), where that port is free. Where no
// namespace can be made (not root, no util-linux/iproute2) the files run one
// at a time, as they must then.
//
//   node e2e/lib/runner.mjs [--jobs N] [--log-dir DIR] GROUP_DIR|TEST_FILE...
//
// A test file named alone runs in its group, the folder that holds it.
// Each file's output goes to DIR/<group>/<file>.log; what is printed is one
// line per finished file, the failing files' output, and a table per group.
// Exits 1 when a file failed or could not finish.

import { spawn, spawnSync } from 'node:child_process';
import { createWriteStream, existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import path from 'node:path';

// A file that runs longer than this is stopped with everything it started:
// a stalled file must not stall the whole run.
const FILE_DEADLINE_MS = Number(process.env.SORV_E2E_FILE_DEADLINE_MS || 15 * 60 * 1000);

function parseArgs(argv) {
  const options = { jobs: null, logDir: path.join('e2e', 'artifacts', 'e2e'), groups: [] };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--jobs') options.jobs = Number(argv[++i]);
    else if (arg.startsWith('--jobs=')) options.jobs = Number(arg.slice(7));
    else if (arg === '--log-dir') options.logDir = argv[++i];
    else options.groups.push(arg.replace(/\/+$/, ''));
  }
  if (options.jobs !== null && !(options.jobs >= 1)) throw new Error('--jobs needs a number of 1 or more');
  return options;
}

// True when this process may make network namespaces and bring their loopback up.
export function namespacesWork() {
  const probe = spawnSync('unshare', ['-n', '--', 'ip', 'link', 'set', 'lo', 'up'], { stdio: 'ignore' });
  return probe.status === 0;
}

// The command that runs one test file, in a namespace of its own when `isolated`.
export function fileCommand(file, isolated) {
  const node = [process.execPath, '--test', '--test-reporter=spec', file];
  if (!isolated) return node;
  return ['unshare', '-n', '--', 'sh', '-c', 'ip link set lo up && exec "$@"', 'sh', ...node];
}

// The figures of node's spec reporter at the end of a file's output.
export function reportedCounts(output) {
  const counts = {};
  for (const name of ['tests', 'pass', 'fail', 'cancelled', 'skipped', 'todo']) {
    const match = output.match(new RegExp(`^\\S*\\s*${name} (\\d+)\\s*$`, 'm'));
    counts[name] = match ? Number(match[1]) : 0;
  }
  return counts;
}

// Longest first shortens the whole run. The times come from the last run;
// without them (a fresh clone) the size of the file stands in, weighed by
// what a test of its group costs: a browser page's far the most, a window's next.
const COST_PER_BYTE = { browser: 8, gui: 2 };

function ordered(files, timesFile) {
  let times = {};
  try {
    times = JSON.parse(readFileSync(timesFile, 'utf8'));
  } catch {
    // first run: no times yet
  }
  const guess = (file) => (statSync(file).size / 1000) * (COST_PER_BYTE[path.basename(path.dirname(file))] ?? 1);
  const weight = (file) => times[file] ?? guess(file);
  return [...files].sort((a, b) => weight(b) - weight(a));
}

function runFile(file, { isolated, logFile }) {
  const [command, ...args] = fileCommand(file, isolated);
  const started = Date.now();
  mkdirSync(path.dirname(logFile), { recursive: true });
  const log = createWriteStream(logFile);
  let output = '';
  // A process group of its own, so that a stop reaches whatever the file started.
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], detached: true, env: process.env });
  running.add(child);
  const keep = (chunk) => {
    output += chunk;
    log.write(chunk);
  };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    stopGroup(child, 'SIGKILL');
  }, FILE_DEADLINE_MS);
  return new Promise((resolve) => {
    const finish = (code, signal, error) => {
      clearTimeout(timer);
      running.delete(child);
      if (error) keep(`\ncould not start ${command}: ${error.message}\n`);
      if (timedOut) keep(`\nstopped after ${FILE_DEADLINE_MS / 1000} s\n`);
      log.end();
      resolve({ file, code, signal, timedOut, seconds: (Date.now() - started) / 1000, output, counts: reportedCounts(output) });
    };
    child.once('error', (error) => finish(null, null, error));
    child.once('close', (code, signal) => finish(code, signal));
  });
}

const running = new Set();
function stopGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    for (const child of running) stopGroup(child, 'SIGKILL');
    process.exit(128 + (signal === 'SIGINT' ? 2 : 15));
  });
}

export async function runAll({ groups, jobs, logDir, isolated, print = console.log }) {
  const files = groups.flatMap((entry) => {
    if (!existsSync(entry)) return [];
    if (!statSync(entry).isDirectory()) return [entry];
    return readdirSync(entry).filter((name) => name.endsWith('.test.mjs')).map((name) => path.join(entry, name));
  });
  const timesFile = path.join(logDir, 'times.json');
  const queue = ordered(files, timesFile);
  const results = [];
  const worker = async () => {
    for (let file; (file = queue.shift()); ) {
      const logFile = path.join(logDir, `${path.relative('e2e', file)}.log`);
      const result = await runFile(file, { isolated, logFile });
      results.push(result);
      const ok = result.code === 0;
      const { tests, fail } = result.counts;
      print(`${ok ? 'ok  ' : 'FAIL'} ${file.padEnd(48)} ${String(tests).padStart(3)} tests` +
        `${fail ? `, ${fail} failed` : ''}  ${result.seconds.toFixed(1).padStart(6)} s` +
        `${ok ? '' : result.timedOut ? '  (stopped: too long)' : `  (exit ${result.code ?? result.signal})`}`);
    }
  };
  await Promise.all(Array.from({ length: Math.min(jobs, files.length) }, worker));

  mkdirSync(logDir, { recursive: true });
  writeFileSync(timesFile, JSON.stringify(Object.fromEntries(results.map((r) => [r.file, r.seconds])), null, 2));
  return results;
}

export function summary(results, groups) {
  const lines = [];
  for (const group of groups) {
    const mine = results.filter((r) => path.dirname(r.file) === group);
    if (!mine.length) continue;
    const sum = (key) => mine.reduce((n, r) => n + r.counts[key], 0);
    const failedFiles = mine.filter((r) => r.code !== 0).length;
    const seconds = mine.reduce((n, r) => n + r.seconds, 0);
    lines.push(`${failedFiles ? 'FAIL' : 'ok  '} ${group.padEnd(14)} ${mine.length} files, ${sum('tests')} tests, ` +
      `${sum('pass')} passed, ${sum('fail')} failed${sum('skipped') ? `, ${sum('skipped')} skipped` : ''}` +
      `${failedFiles ? `, ${failedFiles} files failed` : ''}; ${seconds.toFixed(0)} s of file time`);
  }
  return lines;
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const isolated = namespacesWork();
  const jobs = isolated ? options.jobs ?? Math.max(2, Math.floor(availableParallelism() * 0.75)) : 1;
  const started = Date.now();
  console.log(isolated
    ? `e2e: ${jobs} files at a time, each in a network namespace of its own`
    : 'e2e: no network namespace can be made here (root and the packages util-linux and iproute2 are needed); one file at a time');
  const results = await runAll({ groups: options.groups, jobs, logDir: options.logDir, isolated });
  const failed = results.filter((r) => r.code !== 0);
  for (const result of failed) {
    console.log(`\n--- ${result.file} (exit ${result.code ?? result.signal}${result.timedOut ? ', stopped: too long' : ''})`);
    console.log(result.output.trimEnd());
  }
  console.log(`\n--- e2e: ${results.length} files in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  const groups = [...new Set(options.groups.map((entry) =>
    existsSync(entry) && !statSync(entry).isDirectory() ? path.dirname(entry) : entry))];
  for (const line of summary(results, groups)) console.log(line);
  process.exitCode = failed.length || results.length === 0 ? 1 : 0;
}

if (import.meta.url === `file://${process.argv[1]}`) await main();
