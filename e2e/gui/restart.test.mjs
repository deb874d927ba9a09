// What a restart keeps: the browser view's local storage in the local data
// folder, and the window's placement through the window-state file.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { exitOf, startDesktop, waitFor } from './harness.mjs';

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
  await desktop.x('xdotool', ['windowsize', id, '600', '400']);
  await new Promise((r) => setTimeout(r, 500));
  const s = await run.control.state();
  assert.ok(s.width >= 1024 && s.height >= 680, `${s.width} × ${s.height}`);
  await quit(run);
});
