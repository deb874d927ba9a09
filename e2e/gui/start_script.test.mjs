// The README's start command, run as a user runs it: set-up, a build of the
// program alone, the stand-in of the merchant service started and waited
// for, then the window; Ctrl+C ends the program and the stand-in together.
// It runs against a build folder of its own whose build file copies the real
// program in, so what it builds (and what it leaves alone) can be seen.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, writeFile } from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { refusingInstallers } from '../lib/installers.mjs';
import { freePort } from '../lib/process.mjs';
import { REPO_ROOT, controlClient } from '../lib/standin.mjs';
import { BUILD_DIR, exitOf, startDesktop, waitFor } from './harness.mjs';

let desktop;
let buildDir;
let port;
let origin;
let installers;

const answers = (p) =>
  new Promise((resolve) => {
    const socket = net.connect(p, '127.0.0.1', () => (socket.destroy(), resolve(true)));
    socket.once('error', () => resolve(false));
  });

before(async () => {
  installers = await refusingInstallers();
  desktop = await startDesktop();
  port = await freePort();
  origin = `http://localhost:${port}`;
  buildDir = await mkdtemp(path.join(desktop.root, 'build-'));
  // The program is a copy of the real one; everything else it could build is
  // a stamp that only a build of every target makes.
  await writeFile(
    path.join(buildDir, 'build.ninja'),
    [
      'rule copy',
      '  command = cp $in $out',
      'rule stamp',
      '  command = touch $out',
      `build sorv: copy ${path.join(BUILD_DIR, 'sorv')}`,
      'build sorv-faulty: stamp',
      'build sorv_tests: stamp',
      'build bench_sql_select: stamp',
      '',
    ].join('\n'),
  );
  await writeFile(path.join(buildDir, 'CMakeCache.txt'), `SORV_SERVICE_ORIGIN:STRING=${origin}\n`);
});

after(async () => {
  await desktop?.stop();
  await installers?.remove();
});

function startScript() {
  const child = spawn('bash', [path.join(REPO_ROOT, 'scripts', 'start.sh')], {
    env: { ...desktop.env, SORV_BUILD_DIR: buildDir, PATH: installers.path(desktop.env) },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,  // its own process group, as a terminal gives it
  });
  child.output = '';
  child.stdout.on('data', (d) => (child.output += d));
  child.stderr.on('data', (d) => (child.output += d));
  return child;
}

// Ctrl+C in a terminal signals the whole foreground process group.
const pressCtrlC = (child) => process.kill(-child.pid, 'SIGINT');

test('builds the program alone, starts the stand-in, opens the window; Ctrl+C ends both', async () => {
  const script = startScript();
  try {
    await waitFor(async () => (await desktop.windows()).length === 1, { what: 'the window', timeout: 60000 });
    assert.match(script.output, new RegExp(`^standin listening on ${origin}$`, 'm'));
    assert.equal(await answers(port), true);
    await controlClient(origin).held();  // it is the stand-in that answers
    assert.equal(existsSync(path.join(buildDir, 'sorv')), true);
    for (const other of ['sorv-faulty', 'sorv_tests', 'bench_sql_select'])
      assert.equal(existsSync(path.join(buildDir, other)), false, `${other} was built`);
    await waitFor(() => script.output.includes('sample accounts:'), { what: 'the sample accounts' });
  } finally {
    pressCtrlC(script);
    await exitOf(script, 15000);
  }
  await waitFor(async () => (await desktop.windows()).length === 0, { what: 'the window to go' });
  await waitFor(async () => !(await answers(port)), { what: 'the stand-in to stop' });
});

test('a stand-in already answering on the port is used, and left running', async () => {
  const own = spawn(process.execPath, [path.join(REPO_ROOT, 'e2e', 'standin', 'server.mjs'), '--port', String(port)], {
    stdio: 'ignore',
  });
  try {
    await waitFor(() => answers(port), { what: 'our stand-in' });
    const script = startScript();
    try {
      await waitFor(async () => (await desktop.windows()).length === 1, { what: 'the window', timeout: 60000 });
      assert.doesNotMatch(script.output, /standin listening/);
    } finally {
      pressCtrlC(script);
      await exitOf(script, 15000);
    }
    assert.equal(own.exitCode, null);
    assert.equal(await answers(port), true);
  } finally {
    own.kill();
  }
});
