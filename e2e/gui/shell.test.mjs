// The shipped program under a real X server: one window with the configured
// title, size, limits and icon, the embedded page drawn in it, and a process
// that ends when it is stopped.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { BUILD_DIR, SCREEN, TITLE, exitOf, startDesktop, waitFor } from './harness.mjs';

let desktop;
let app;
let windowId;

before(async () => {
  desktop = await startDesktop();
  app = desktop.start();
  [windowId] = await waitFor(async () => {
    const windows = await desktop.windows();
    return windows.length ? windows : null;
  }, {
    what: 'the main window',
  });
});

after(() => desktop?.stop());

test('one window titled after the product, 1280 × 800, centred, with its limits and icon', async () => {
  assert.equal((await desktop.windows()).length, 1);
  const g = await desktop.geometry(windowId);
  assert.deepEqual([g.width, g.height], [1280, 800]);
  assert.ok(g.viewable);
  // The window manager's frame adds a border and a title bar around the page.
  assert.ok(Math.abs(g.x - (SCREEN.width - 1280) / 2) <= 10, `x ${g.x}`);
  assert.ok(Math.abs(g.y - (SCREEN.height - 800) / 2) <= 40, `y ${g.y}`);

  const props = await desktop.x('xprop', ['-id', windowId, '_NET_WM_NAME', 'WM_NORMAL_HINTS', '_NET_WM_ICON']);
  assert.match(props, new RegExp(`_NET_WM_NAME\\(UTF8_STRING\\) = "${TITLE}"`));
  assert.match(props, /minimum size: 1024 by 680/);
  assert.match(props, /Icon \(32 x 32\)/);
});

test('the embedded page is drawn, not a blank view', async () => {
  // A blank window gives a handful of colours; the sign-in page thousands.
  const colours = await waitFor(async () => {
    const n = await desktop.screenColours();
    return n > 300 ? n : null;
  }, { timeout: 20000, interval: 500, what: 'a drawn page' });
  assert.ok(colours > 300, `${colours} colours`);
});

test('the process ends when it is stopped, taking its window along', async () => {
  app.kill('SIGTERM');
  await exitOf(app, 10000);
  await waitFor(async () => (await desktop.windows()).length === 0, { what: 'the window to go' });
});

test('without a display the program ends with 101 and says why', () => {
  const env = { ...desktop.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = spawnSync(path.join(BUILD_DIR, 'sorv'), [], { env, encoding: 'utf8', timeout: 15000 });
  assert.equal(result.status, 101);
  assert.match(result.stderr, /display/);
});
