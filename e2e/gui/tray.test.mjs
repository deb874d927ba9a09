// Living in the notification area: closing hides the window, the icon and its
// menu bring it back or quit, and a second start hands over to the running
// copy. A real notification area (trayer) holds the icon; the icon's and
// menu's events come through the test control socket, which feeds them to the
// same handlers as the toolkit.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { exitOf, startDesktop, waitFor } from './harness.mjs';

let desktop;
let app;
let control;

const shown = (s) => s.visible && !s.minimized;

async function settle(predicate, what) {
  return waitFor(async () => {
    const s = await control.state();
    return predicate(s) ? s : null;
  }, { what, timeout: 8000 });
}

// Events that must not show the window. The program handles each command
// before it answers; a round trip through the page then lets what the
// handlers left for the event loop run too, before the window is looked at.
async function staysHidden(action) {
  await control.send('window close');
  await settle((s) => !s.visible, 'the window to hide');
  await action();
  await control.evalJs('return true');
  assert.equal((await control.state()).visible, false);
}

// A second copy that has not ended within the deadline fails the test: it
// waits for nothing but the running copy's answer.
async function secondStart(args) {
  const second = desktop.start({ binary: 'sorv-faulty', args });
  const code = await exitOf(second, 20000);
  return { code, output: second.output };
}

before(async () => {
  desktop = await startDesktop();
  await desktop.startTray();
  app = desktop.start({ binary: 'sorv-faulty', control: true });
  control = await desktop.control();
  await settle(shown, 'the window to show');
  await waitFor(async () => (await control.send('tray state')).embedded, { what: 'the icon in the notification area' });
  await control.pageReady();
});

after(async () => {
  control?.close();
  await desktop?.stop();
});

describe('closing the window', () => {
  test('the window manager close hides the window; the process and its icon stay', async () => {
    const [id] = await desktop.windows();
    await desktop.x('wmctrl', ['-i', '-c', id]);
    await settle((s) => !s.visible, 'the window to hide');
    await control.evalJs('return true');  // the program answers after the close: it stays
    assert.equal(app.exitCode, null);
    const tray = await control.send('tray state');
    assert.equal(tray.present, true);
    assert.equal(tray.tooltip, 'Sorv农资商户');
    assert.deepEqual(tray.menu, ['show', '-', 'quit']);
    assert.deepEqual(await desktop.windows(), []);
  });

  test('"显示窗口" brings the same window back with its page state intact', async () => {
    await control.evalJs("window.__marker = 'still here'; return true");
    await control.send('window close');
    await settle((s) => !s.visible, 'the window to hide');
    assert.deepEqual(await control.send('tray-menu show'), { ok: true });
    const s = await settle(shown, 'the window to come back');
    assert.equal(s.width, 1280);
    assert.equal(await control.evalJs('return window.__marker'), 'still here');
  });
});

describe('the icon', () => {
  test('a left click (press and release) shows the window and focuses it', async () => {
    await control.send('window close');
    await settle((s) => !s.visible, 'the window to hide');
    await control.send('tray-icon click left down');
    await control.send('tray-icon click left up');
    await settle((s) => shown(s) && s.focused, 'the window to show with the focus');
  });

  test('pressing alone, a double click event, right and middle clicks do not show it', async () => {
    await staysHidden(() => control.send('tray-icon click left down'));
    await staysHidden(() => control.send('tray-icon double-click left'));
    await staysHidden(async () => {
      await control.send('tray-icon click middle down');
      await control.send('tray-icon click middle up');
    });
    await staysHidden(async () => {
      await control.send('tray-icon click right down');
      await control.send('tray-icon click right up');
    });
  });

  test('pressing the right button opens the menu; a left press does not', async () => {
    await control.send('tray-menu show');
    await settle(shown, 'the window');
    await control.send('tray-icon click left down');
    await control.send('tray-icon click left up');
    assert.equal((await control.send('tray state')).menu_open, false);
    await control.send('tray-icon click right down');
    await waitFor(async () => (await control.send('tray state')).menu_open, { what: 'the menu to open' });
    await control.send('tray-menu show');  // choosing an item closes the menu
    assert.equal((await control.send('tray state')).menu_open, false);
  });

  test('an unknown menu id is refused', async () => {
    const answer = await control.send('tray-menu nothing');
    assert.equal(answer.ok, false);
  });

  test('a minimised window is restored and focused by "显示窗口" and by a left click', async () => {
    for (const restore of [
      () => control.send('tray-menu show'),
      async () => {
        await control.send('tray-icon click left down');
        await control.send('tray-icon click left up');
      },
    ]) {
      await control.send('window minimize');
      await settle((s) => s.minimized, 'the window to minimise');
      await restore();
      await settle((s) => shown(s) && s.focused, 'the window to be restored');
    }
  });
});

describe('a second start', () => {
  test('with arguments it ends with 0 within seconds and shows no window of its own', async () => {
    const { code } = await secondStart(['/tmp/some|file.txt', '--flag']);
    assert.equal(code, 0);
    assert.equal((await desktop.windows()).length, 1);
    assert.equal(app.exitCode, null);
  });

  for (const [name, prepare, done] of [
    ['hidden', () => control.send('window close'), (s) => !s.visible],
    ['minimised', () => control.send('window minimize'), (s) => s.minimized],
    ['hidden and minimised', async () => {
      await control.send('window minimize');
      await settle((s) => s.minimized, 'the window to minimise');
      await control.send('window close');
    }, (s) => !s.visible],
  ]) {
    test(`it shows, restores and raises the running copy's window when that is ${name}`, async () => {
      await prepare();
      await settle(done, `the window to be ${name}`);
      const { code } = await secondStart([]);
      assert.equal(code, 0);
      await settle((s) => shown(s) && s.focused, 'the running copy to come forward');
      assert.equal((await desktop.windows()).length, 1);
    });
  }
});

describe('the page', () => {
  test('zoom keys and Ctrl+wheel leave the zoom at 100 % while other shortcuts reach the page', async () => {
    await control.send('tray-menu show');
    await settle((s) => shown(s) && s.focused, 'the window with the focus');
    const [id] = await desktop.windows();
    await control.evalJs(`window.__keys = []; addEventListener('keydown', (e) => { if (e.ctrlKey && e.key.length === 1) window.__keys.push(e.key) }); return innerWidth`);
    const width = await control.evalJs('return innerWidth');
    await desktop.x('xdotool', ['windowactivate', '--sync', id]);
    await desktop.x('xdotool', ['key', '--clearmodifiers', 'ctrl+plus', 'ctrl+equal', 'ctrl+minus', 'ctrl+0', 'ctrl+s']);
    await desktop.x('xdotool', ['mousemove', '--window', id, '400', '300', 'keydown', 'ctrl', 'click', '4', 'click', '4', 'keyup', 'ctrl']);
    await waitFor(async () => (await control.evalJs('return window.__keys')).includes('s'), { what: 'Ctrl+S in the page' });
    const s = await control.state();
    assert.equal(s.zoom, 1);
    assert.equal(await control.evalJs('return innerWidth'), width);
    assert.deepEqual(await control.evalJs('return window.__keys'), ['s']);
  });
});

describe('quitting', () => {
  test('"退出" ends the program with 0, with the window hidden, and saves the window state', async () => {
    await control.send('window close');
    await settle((s) => !s.visible, 'the window to hide');
    await control.send('tray-menu quit').catch(() => {});  // the answer may race the exit
    assert.equal(await exitOf(app, 10000), 0);
    const file = path.join(desktop.roamingDir, '.window-state.json');
    await waitFor(() => existsSync(file), { what: '.window-state.json', timeout: 2000 });
    const saved = await desktop.readJson(file);
    assert.equal(saved.main.width, 1280);
    assert.equal(saved.main.height, 800);
  });
});
