// What a restart keeps: the browser view's local storage in the local data
// folder, and the window's placement through the window-state file, which is
// on the window before it first appears.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { BUILD_DIR, exitOf, startDesktop, waitFor } from './harness.mjs';

let desktop;

async function launch() {
  const app = desktop.start({ binary: 'sorv-faulty', control: true });
  const control = await desktop.control();
  await control.pageReady();
  return { app, control };
}

async function quit({ app, control }) {
  await control.send('tray-menu quit').catch(() => {});
  control.close();
  assert.equal(await exitOf(app, 10000), 0);
}

before(async () => {
  desktop = await startDesktop();
});

after(() => desktop?.stop());

test('local storage written just before quitting is there after a restart', async () => {
  const first = await launch();
  const stamp = `kept-${Date.now()}`;
  assert.equal(await first.control.evalJs(`localStorage.setItem('restart-probe', '${stamp}'); return localStorage.getItem('restart-probe')`), stamp);
  await quit(first);
  assert.ok(existsSync(path.join(desktop.localDir, 'webview')), 'browser data lives in the local data folder');

  const second = await launch();
  assert.equal(await second.control.evalJs("return localStorage.getItem('restart-probe')"), stamp);
  assert.equal(await second.control.evalJs('return location.origin'), 'sorv://app');
  await quit(second);
});

test('a moved and resized window comes back where it was left', async () => {
  const first = await launch();
  const [id] = await desktop.windows();
  await desktop.x('xdotool', ['windowsize', id, '1100', '720']);
  await desktop.x('xdotool', ['windowmove', id, '220', '130']);
  const left = await waitFor(async () => {
    const s = await first.control.state();
    return s.width === 1100 && s.height === 720 && s.x !== 160 ? s : null;
  }, { what: 'the move and resize to arrive' });
  await quit(first);

  const saved = (await desktop.readJson(path.join(desktop.roamingDir, '.window-state.json'))).main;
  assert.deepEqual([saved.x, saved.y, saved.width, saved.height], [left.x, left.y, 1100, 720]);

  const second = await launch();
  const back = await waitFor(async () => {
    const s = await second.control.state();
    return s.x === left.x && s.y === left.y && s.width === 1100 ? s : null;
  }, { what: 'the saved placement' });
  assert.equal(back.height, 720);
  assert.equal(back.visible, true);
  await quit(second);
});

test('the window keeps its minimum size when asked to shrink below it', async () => {
  const run = await launch();
  const [id] = await desktop.windows();
  const before = await run.control.state();
  await desktop.x('xdotool', ['windowsize', id, '600', '400']);
  // The window manager answers the request with a new size, the smallest it allows.
  const s = await waitFor(async () => {
    const now = await run.control.state();
    return now.width !== before.width || now.height !== before.height ? now : null;
  }, { what: 'the window to take a new size' });
  assert.ok(s.width >= 1024 && s.height >= 680, `${s.width} × ${s.height}`);
  await quit(run);
});

// A saved placement as the window-state file keeps it.
async function savePlacement(record) {
  await mkdir(desktop.roamingDir, { recursive: true });
  const main = { width: 1100, height: 720, x: 220, y: 130, prev_x: 220, prev_y: 130, maximized: false, visible: true, decorated: true, fullscreen: false, ...record };
  await writeFile(path.join(desktop.roamingDir, '.window-state.json'), JSON.stringify({ main }, null, 2));
}

test('the window first appears where it was left, not centred first', async () => {
  await savePlacement({});
  // Every change of the top-level windows, from before the program starts.
  const watcher = spawn(path.join(BUILD_DIR, 'sorv-xtool'), ['watch'], { env: desktop.env, stdio: ['ignore', 'pipe', 'ignore'] });
  const events = [];
  let buffered = '';
  watcher.stdout.setEncoding('utf8');
  watcher.stdout.on('data', (chunk) => {
    buffered += chunk;
    for (let end; (end = buffered.indexOf('\n')) >= 0; buffered = buffered.slice(end + 1)) events.push(JSON.parse(buffered.slice(0, end)));
  });
  try {
    await waitFor(() => events.some((e) => e.event === 'ready'), { what: 'the watcher' });
    const run = await launch();
    const [id] = await desktop.windows();
    const settled = await run.control.state();
    assert.deepEqual([settled.x, settled.y, settled.width, settled.height], [220, 130, 1100, 720]);
    // The window manager's frame around the window: where it was when it was
    // first mapped, and where it is now.
    const frame = events.find((e) => e.event === 'reparent' && String(e.window) === id && e.parent !== 0)?.parent;
    assert.ok(frame, 'the window manager framed the window');
    const mapAt = events.findIndex((e) => e.event === 'map' && e.window === frame);
    assert.ok(mapAt >= 0, 'the frame was mapped');
    const placed = (upTo) => events.slice(0, upTo).filter((e) => e.window === frame && (e.event === 'create' || e.event === 'configure')).pop();
    const atFirstMap = placed(mapAt);
    const now = placed(events.length);
    assert.deepEqual([atFirstMap.x, atFirstMap.y, atFirstMap.width, atFirstMap.height], [now.x, now.y, now.width, now.height]);
    assert.deepEqual([now.x, now.y], [220, 130]);
    await quit(run);
  } finally {
    watcher.kill();
  }
});

test('a window saved maximised opens maximised and keeps its normal size and place to return to', async () => {
  await savePlacement({ maximized: true });
  const run = await launch();
  await waitFor(async () => (await run.control.state()).maximized, { what: 'the window to open maximised' });
  const [id] = await desktop.windows();
  await desktop.x('wmctrl', ['-i', '-r', id, '-b', 'remove,maximized_vert,maximized_horz']);
  const normal = await waitFor(async () => {
    const s = await run.control.state();
    return !s.maximized && s.width < 1500 ? s : null;
  }, { what: 'the window to leave the maximised state' });
  assert.deepEqual([normal.width, normal.height], [1100, 720]);
  assert.deepEqual([normal.x, normal.y], [220, 130]);
  await quit(run);
});
