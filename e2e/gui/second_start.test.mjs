// A second start meets a running copy that keeps working: copies that connect
// to its socket and say nothing do not hold up its window or a real second
// start behind them, and a socket file deleted while it runs is made again,
// so the next start still hands over instead of opening a second window.

import assert from 'node:assert/strict';
import { unlink } from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { IDENTIFIER, exitOf, startDesktop, waitFor } from './harness.mjs';

let desktop;
let app;
let control;
let socketPath;

before(async () => {
  desktop = await startDesktop();
  socketPath = path.join(desktop.env.XDG_RUNTIME_DIR, `${IDENTIFIER}-sic`);
  app = desktop.start({ binary: 'sorv-faulty', control: true });
  control = await desktop.control();
  await control.pageReady();
});

after(async () => {
  control?.close();
  await desktop?.stop();
});

// A copy that connects and never says anything; its `closed` turns true
// once the running copy gives up on it.
function silentCopy() {
  return new Promise((resolve, reject) => {
    const socket = net.createConnection(socketPath, () => resolve(socket));
    socket.once('error', reject);
  });
}

async function secondStartBringsTheWindowForward() {
  await control.send('window minimize');
  await waitFor(async () => (await control.state()).minimized, { what: 'the window to minimise' });
  const second = desktop.start({ binary: 'sorv-faulty' });
  assert.equal(await exitOf(second, 20000), 0, second.output);
  await waitFor(async () => {
    const s = await control.state();
    return s.visible && !s.minimized;
  }, { what: 'the running copy to come forward' });
  assert.equal((await desktop.windows()).length, 1);
  assert.equal(app.exitCode, null);
}

test('three silent connections hold up neither the window nor a second start', async () => {
  const silent = [await silentCopy(), await silentCopy(), await silentCopy()];
  try {
    assert.equal((await control.state()).visible, true);
    assert.equal(await control.evalJs('return 6 * 7'), 42);
    await secondStartBringsTheWindowForward();
    // All of that happened while the silent copies were still waiting for
    // their time limit.
    assert.deepEqual(silent.map((s) => s.closed), [false, false, false]);
  } finally {
    for (const s of silent) s.destroy();
  }
});

test('a socket file deleted while the program runs is made again, and the next start hands over', async () => {
  await unlink(socketPath);
  await secondStartBringsTheWindowForward();
  await waitFor(() => silentCopy().then((s) => (s.destroy(), true), () => false), { what: 'the socket to be back' });
});
