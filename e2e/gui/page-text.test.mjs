// The window's page text: Chinese drawn with the CJK font the set-up
// installs, and the engine's own words for a failed connection never shown.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import { exitOf, startDesktop, waitFor } from './harness.mjs';

const run = promisify(execFile);

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(() => desktop?.stop());

// Runs the program until `body` has looked at its page, then ends it.
async function withWindow(extraEnv, body) {
  await rm(desktop.controlPath, { force: true });
  const app = desktop.start({ binary: 'sorv-faulty', control: true, extraEnv });
  const control = await desktop.control();
  try {
    await control.pageReady();
    return await body(control);
  } finally {
    control.close();
    app.kill('SIGTERM');
    await exitOf(app, 10000);
  }
}

// The pixels of one region of a screenshot, as raw RGB.
async function pixels(file, { left, top, right, bottom }) {
  const crop = `${right - left}x${bottom - top}+${left}+${top}`;
  const { stdout } = await run('convert', [file, '-crop', crop, '+repage', '-depth', '8', 'rgb:-'], {
    encoding: 'buffer',
    env: desktop.env,
    maxBuffer: 64 * 1024 * 1024,
  });
  return stdout;
}

// A screenshot of the screen once the sign-in heading is drawn and stays as
// it is, with the heading's place on the screen.
async function headingShot(control, name) {
  const inPage = await waitFor(
    () => control.evalJs(`
      const h = document.querySelector('h1');
      if (!h || h.textContent !== 'Sorv农资商户' || document.fonts.status !== 'loaded') return null;
      const r = h.getBoundingClientRect();
      return { left: Math.floor(r.left), top: Math.floor(r.top), right: Math.ceil(r.right), bottom: Math.ceil(r.bottom) };`),
    { what: 'the sign-in heading' },
  );
  const [id] = await desktop.windows();
  const at = await desktop.geometry(id);
  const box = { left: at.x + inPage.left, top: at.y + inPage.top, right: at.x + inPage.right, bottom: at.y + inPage.bottom };
  const file = path.join(desktop.root, `${name}.png`);
  // The screen lags the page by a frame or more: wait until two looks agree
  // and the heading's place holds more than the background.
  let previous = null;
  await waitFor(async () => {
    await desktop.x('import', ['-window', 'root', file]);
    const now = await pixels(file, box);
    const drawn = new Set(now).size > 8;
    const steady = previous !== null && now.equals(previous);
    previous = now;
    return drawn && steady;
  }, { what: `a steady drawing of the heading (${name})`, interval: 300 });
  return { file, box };
}

test('the heading\'s Chinese is drawn by the installed CJK font', async () => {
  const conf = path.join(desktop.root, 'no-cjk-fonts.conf');
  await writeFile(conf, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><glob>*NotoSansCJK*</glob><glob>*NotoSerifCJK*</glob></rejectfont></selectfont>
</fontconfig>
`);
  const withFont = await withWindow({}, (control) => headingShot(control, 'heading-cjk'));
  const withoutFont = await withWindow({ FONTCONFIG_FILE: conf }, (control) => headingShot(control, 'heading-no-cjk'));
  // One region for both, wide enough for the heading in either font.
  const region = {
    left: Math.min(withFont.box.left, withoutFont.box.left),
    top: Math.min(withFont.box.top, withoutFont.box.top),
    right: Math.max(withFont.box.right, withoutFont.box.right),
    bottom: Math.max(withFont.box.bottom, withoutFont.box.bottom),
  };
  const [a, b] = await Promise.all([pixels(withFont.file, region), pixels(withoutFont.file, region)]);
  assert.equal(a.length, b.length);
  let differing = 0;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) differing += 1;
  }
  const share = differing / (a.length / 3);
  assert.ok(share > 0.02, `only ${(share * 100).toFixed(2)} % of the heading changes without the CJK font`);
});

test('a service that cannot be reached is told in Chinese, not in the engine\'s words', async () => {
  // No stand-in runs during the GUI tests, so the service's address refuses connections.
  const text = await withWindow({}, async (control) => {
    await waitFor(() => control.evalJs("return !!document.querySelector('input[type=email]')"), { what: 'the form' });
    await control.evalJs(`
      const set = (el, value) => {
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, value);
        el.dispatchEvent(new Event('input', { bubbles: true }));
      };
      set(document.querySelector('input[type=email]'), 'owner@sorv.test');
      set(document.querySelector('input[autocomplete=current-password]'), 'sorv1234');
      document.querySelector('button[type=submit]').click();
      return true;`);
    return waitFor(() => control.evalJs("return document.querySelector('[role=alert]')?.textContent || null"), {
      what: 'the sign-in error',
    });
  });
  assert.equal(text, '无法连接服务器，请检查网络连接');
});
