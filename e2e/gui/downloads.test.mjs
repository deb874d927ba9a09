// Files that a page saves through a download link (the PNG export): the
// application's own pages save straight into the Download folder under the
// suggested name, never over a file that is there; a failure is reported in
// the page's console; any other page's download is refused.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import http from 'node:http';
import { mkdir, readFile, readdir, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { exitOf, startDesktop, waitFor } from './harness.mjs';

let desktop;
let downloads;

// What the export does: a link to a PNG data address with a download name,
// clicked. The page's console errors are kept in window.__consoleErrors.
const saveThroughLink = (name, bytes) => `
  if (!window.__consoleErrors) {
    window.__consoleErrors = [];
    const original = console.error.bind(console);
    console.error = (...parts) => { window.__consoleErrors.push(parts.map(String).join(' ')); original(...parts); };
  }
  const link = document.createElement('a');
  link.href = 'data:image/png;base64,' + ${JSON.stringify(Buffer.from(bytes).toString('base64'))};
  link.download = ${JSON.stringify(name)};
  document.body.appendChild(link);
  link.click();
  link.remove();
  return true;`;

// Starts the program and waits until `page` (default: the embedded front end)
// has loaded; before that the view shows an empty page of its own.
async function launch(page) {
  const app = desktop.start({ binary: 'sorv-faulty', control: true, extraEnv: page ? { SORV_TEST_PAGE: page } : {} });
  const control = await desktop.control();
  if (page) {
    const loaded = `return location.href === ${JSON.stringify(page)} && document.readyState === 'complete'`;
    await waitFor(() => control.evalJs(loaded), { what: page, timeout: 45000 });
  } else {
    await control.pageReady();
  }
  return { app, control };
}

async function quit({ app, control }) {
  await control.send('tray-menu quit').catch(() => {});
  control.close();
  await exitOf(app, 10000);
}

const listing = async () => (await readdir(downloads).catch(() => [])).sort();
const consoleErrors = (control) => control.evalJs('return window.__consoleErrors ?? []');
const firstConsoleError = (control, what) =>
  waitFor(async () => (await consoleErrors(control))[0], { what });

before(async () => {
  desktop = await startDesktop();
  downloads = path.join(desktop.env.HOME, 'Downloads');
});

after(() => desktop?.stop());

describe("the application's own page", () => {
  let run;
  before(async () => {
    run = await launch();
  });
  after(() => quit(run));

  test('saves into a Download folder it creates, numbering names that are taken', async () => {
    assert.equal(existsSync(downloads), false);
    const saves = [
      { name: '送货单-3f9a2c1b.png', bytes: [1, 2, 3], lands: '送货单-3f9a2c1b.png' },
      { name: '送货单-3f9a2c1b.png', bytes: [4, 5], lands: '送货单-3f9a2c1b (1).png' },
      { name: '送货单-3f9a2c1b.png', bytes: [6], lands: '送货单-3f9a2c1b (2).png' },
      { name: '对账单-3f9a2c1b.png', bytes: [7, 8, 9, 10], lands: '对账单-3f9a2c1b.png' },
    ];
    const landed = [];
    for (const { name, bytes, lands } of saves) {
      await run.control.evalJs(saveThroughLink(name, bytes));
      const file = path.join(downloads, lands);
      await waitFor(async () => (await readFile(file)).length === bytes.length, { what: lands });
      landed.push(lands);
      // Every earlier file keeps the bytes it was saved with.
      for (const earlier of saves.slice(0, landed.length))
        assert.deepEqual([...(await readFile(path.join(downloads, earlier.lands)))], earlier.bytes, earlier.lands);
    }
    assert.deepEqual(await listing(), [...landed].sort());
    assert.equal((await stat(downloads)).mode & 0o777, 0o755);
    assert.deepEqual(await consoleErrors(run.control), []);
  });

  test('a file that is already there under the name is never written over', async () => {
    await writeFile(path.join(downloads, 'report.png'), 'kept');
    await run.control.evalJs(saveThroughLink('report.png', [1, 1]));
    await waitFor(async () => (await listing()).includes('report (1).png'), { what: 'report (1).png' });
    assert.equal(await readFile(path.join(downloads, 'report.png'), 'utf8'), 'kept');
  });

  test('a download that breaks off is reported in the console and leaves no partial file', async () => {
    // A frame of the page fetches an attachment whose connection drops halfway.
    const server = http.createServer((request, response) => {
      response.writeHead(200, {
        'Content-Type': 'application/octet-stream',
        'Content-Disposition': 'attachment; filename="broken.png"',
        'Content-Length': '100000',
      });
      response.write(Buffer.alloc(1000));
      // The connection drops once the download has taken its file's name.
      const drop = () => request.socket.destroy();
      waitFor(async () => (await listing()).includes('broken.png'), { what: 'the download to begin' }).then(drop, drop);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      await run.control.evalJs(`window.__consoleErrors = [];
        const frame = document.createElement('iframe');
        frame.style.display = 'none';
        frame.src = 'http://127.0.0.1:${server.address().port}/broken.png';
        document.body.appendChild(frame);
        return true;`);
      const error = await firstConsoleError(run.control, 'a console error');
      assert.match(error, /^下载失败: broken\.png /);
      assert.ok(!(await listing()).includes('broken.png'));
    } finally {
      server.close();
    }
  });

  test('a save that cannot be written is reported in the console and leaves no file', async () => {
    // The Download folder named by user-dirs.dirs lies below a plain file.
    const blocker = path.join(desktop.root, 'not-a-folder');
    await writeFile(blocker, '');
    const userDirs = path.join(desktop.env.XDG_CONFIG_HOME, 'user-dirs.dirs');
    await writeFile(userDirs, `XDG_DOWNLOAD_DIR="${blocker}/Downloads"\n`);
    try {
      await run.control.evalJs('window.__consoleErrors = []; return true');
      const before = await listing();
      await run.control.evalJs(saveThroughLink('销售凭证-3f9a2c1b.png', [1]));
      const error = await firstConsoleError(run.control, 'a console error');
      assert.match(error, /^下载失败: 销售凭证-3f9a2c1b\.png .*not-a-folder/);
      assert.deepEqual(await listing(), before);
    } finally {
      await writeFile(userDirs, '');
    }
  });
});

describe('a page that is not the application\'s own', () => {
  let run;
  before(async () => {
    const page = path.join(desktop.root, 'foreign.html');
    await writeFile(page, '<!DOCTYPE html><html><head><meta charset="UTF-8"><title>elsewhere</title></head><body>x</body></html>');
    run = await launch(pathToFileURL(page).href);
  });
  after(() => quit(run));

  test('has its download refused, and told so in its console', async () => {
    await mkdir(downloads, { recursive: true });
    const before = await listing();
    await run.control.evalJs(saveThroughLink('foreign.png', [1, 2]));
    const error = await firstConsoleError(run.control, 'the refusal');
    assert.match(error, /^下载被拒绝: data:image\/png;base64,/);
    assert.deepEqual(await listing(), before);
  });
});
