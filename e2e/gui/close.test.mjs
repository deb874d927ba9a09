// Closing the window where no notification area shows the icon (a desktop
// without a tray host, such as GNOME without extensions): a hidden window
// could never come back, so closing ends the program as "退出" does. Where a
// notification area holds the icon, closing hides the window; if that area
// goes away while the window is hidden, the window comes back by itself.

import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { exitOf, startDesktop, waitFor } from './harness.mjs';

let desktop;

before(async () => {
  desktop = await startDesktop();
});

after(() => desktop?.stop());

async function launch() {
  const app = desktop.start({ binary: 'sorv-faulty', control: true });
  const control = await desktop.control();
  await waitFor(async () => (await control.state()).visible, { what: 'the window to show' });
  await control.pageReady();
  return { app, control };
}

const embedded = async (control) => (await control.send('tray state')).embedded;

async function closeWithTheWindowManager() {
  const [id] = await desktop.windows();
  await desktop.x('wmctrl', ['-i', '-c', id]);
}

test('without a notification area, closing the window ends the program with 0 and saves its state', async () => {
  const { app, control } = await launch();
  // No notification area runs on this desktop, so none can take the icon.
  assert.equal((await desktop.xtool(['owner', '_NET_SYSTEM_TRAY_S0'])).owner, 0);
  assert.equal(await embedded(control), false);
  await closeWithTheWindowManager();
  assert.equal(await exitOf(app, 10000), 0);
  control.close();
  const saved = (await desktop.readJson(path.join(desktop.roamingDir, '.window-state.json'))).main;
  assert.equal(saved.visible, true, 'the next start shows the window');
  assert.deepEqual([saved.width, saved.height], [1280, 800]);
});

test('a notification area that comes later makes closing hide; when it goes, the hidden window comes back', async () => {
  const { app, control } = await launch();
  const tray = await desktop.startTray();
  await waitFor(() => embedded(control), { what: 'the icon in the notification area' });

  await closeWithTheWindowManager();
  await waitFor(async () => !(await control.state()).visible, { what: 'the window to hide' });
  // The program answers after it has handled the close: it stays.
  assert.equal((await control.send('tray state')).present, true);
  assert.equal(app.exitCode, null);

  await tray.stop();
  await waitFor(async () => (await control.state()).visible, { what: 'the window to come back' });
  assert.equal(await embedded(control), false);
  assert.equal(await control.evalJs('return document.readyState'), 'complete');

  await closeWithTheWindowManager();
  assert.equal(await exitOf(app, 10000), 0);
  control.close();
});
