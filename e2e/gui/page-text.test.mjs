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

// The pixels of the sign-in heading, as the screen shows them.
async function headingPixels(control, name) {
  const box = await waitFor(
    () => control.evalJs(`
      const h = document.querySelector('h1');
      if (!h || h.textContent !== 'Sorv农资商户' || document.fonts.status !== 'loaded') return null;
      const r = h.getBoundingClientRect();
      return { x: Math.floor(r.x), y: Math.floor(r.y), w: Math.ceil(r.width), h: Math.ceil(r.height) };`),
    { what: 'the sign-in heading' },
  );
  const [id] = await desktop.windows();
  const file = path.join(desktop.root, `${name}.png`);
  await desktop.x('import', ['-window', id, file]);
  // The heading is centred; a wider crop holds it whichever font draws it.
  const crop = `${box.w + 200}x${box.h}+${Math.max(0, box.x - 100)}+${box.y}`;
  const { stdout } = await run('convert', [file, '-crop', crop, '+repage', '-depth', '8', 'rgb:-'], {
    encoding: 'buffer',
    env: desktop.env,
    maxBuffer: 64 * 1024 * 1024,
  });
  return stdout;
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
  const withFont = await withWindow({}, (control) => headingPixels(control, 'heading-cjk'));
  const withoutFont = await withWindow({ FONTCONFIG_FILE: conf }, (control) => headingPixels(control, 'heading-no-cjk'));
  assert.equal(withFont.length, withoutFont.length);
  let differing = 0;
  for (let i = 0; i < withFont.length; i += 3) {
    if (withFont[i] !== withoutFont[i] || withFont[i + 1] !== withoutFont[i + 1] || withFont[i + 2] !== withoutFont[i + 2]) {
      differing += 1;
    }
  }
  const share = differing / (withFont.length / 3);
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
