// Files that a page saves through a download link (the PNG export): the
// application's own pages save blobs of their own straight into the Download
// folder under the suggested name, never over a file that is there; a failure
// is reported in the page's console; a download started anywhere else (a
// frame inside the page, another page) is refused.

import assert from 'node:assert/strict';
import { execFile, spawn, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import http from 'node:http';
import { mkdir, readFile, readdir, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { BUILD_DIR, exitOf, startDesktop, waitFor } from './harness.mjs';

const execute = promisify(execFile);

let desktop;
let downloads;

// The page's console errors are kept in window.__consoleErrors.
const keepConsoleErrors = `
  if (!window.__consoleErrors) {
    window.__consoleErrors = [];
    const original = console.error.bind(console);
    console.error = (...parts) => { window.__consoleErrors.push(parts.map(String).join(' ')); original(...parts); };
  }`;

// What the export does: a link to a blob of the picture with a download
// name, clicked.
const saveThroughLink = (name, bytes) => `${keepConsoleErrors}
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([new Uint8Array(${JSON.stringify([...bytes])})], { type: 'image/png' }));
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

  test('a frame of the page\'s own origin saves a blob it made', async () => {
    await run.control.evalJs(`${keepConsoleErrors}
      const frame = document.createElement('iframe');
      frame.style.display = 'none';
      document.body.appendChild(frame);
      const inner = frame.contentWindow;
      const link = frame.contentDocument.createElement('a');
      link.href = inner.URL.createObjectURL(new inner.Blob([new Uint8Array([5, 6, 7])]));
      link.download = 'frame.png';
      frame.contentDocument.body.appendChild(link);
      link.click();
      return true;`);
    const file = path.join(downloads, 'frame.png');
    await waitFor(async () => (await readFile(file)).length === 3, { what: 'frame.png' });
    assert.deepEqual([...(await readFile(file))], [5, 6, 7]);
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

// What a frame inside the page does to save a file: a link clicked by the
// frame's own script.
const clickInFrame = (href) =>
  `<a download="framed.png" href="${href}">save</a><script>document.querySelector("a").click()</` + 'script>';
const blobInFrame =
  '<a download="framed.png">save</a><script>const link = document.querySelector("a");' +
  'link.href = URL.createObjectURL(new Blob([new Uint8Array([1, 2, 3])])); link.click()</' + 'script>';

describe("downloads that the application's own page did not start", () => {
  let run;
  let server;
  let attachment;
  before(async () => {
    // Another origin whose answer is a file to save.
    server = http.createServer((request, response) => {
      response.writeHead(200, {
        'Content-Type': 'application/octet-stream',
        'Content-Disposition': 'attachment; filename="attachment.png"',
      });
      response.end(Buffer.alloc(1000));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    attachment = `http://127.0.0.1:${server.address().port}/attachment.png`;
    await mkdir(downloads, { recursive: true });
    run = await launch();
  });
  after(async () => {
    await quit(run);
    server.close();
  });

  const frameWith = (attributes) => (key, value) =>
    `const frame = document.createElement('iframe');
     frame.style.display = 'none';
     ${attributes}
     frame[${JSON.stringify(key)}] = ${JSON.stringify(value)};
     document.body.appendChild(frame);`;
  const cases = [
    {
      what: 'a data: frame saving a data: address',
      script: () => frameWith('')('src', `data:text/html,${encodeURIComponent(clickInFrame('data:image/png;base64,AQID'))}`),
      refused: /^下载被拒绝: data:image\/png;base64,AQID /,
    },
    {
      what: 'a data: frame saving a blob it made',
      script: () => frameWith('')('src', `data:text/html,${encodeURIComponent(blobInFrame)}`),
      refused: /^下载被拒绝: blob:null\//,
    },
    {
      what: 'a sandboxed srcdoc frame that is allowed to download',
      script: () => frameWith("frame.sandbox = 'allow-scripts allow-downloads';")('srcdoc', blobInFrame),
      refused: /^下载被拒绝: blob:null\//,
    },
    {
      what: 'a frame of another origin answered with an attachment',
      script: () => frameWith('')('src', attachment),
      refused: () => new RegExp(`^下载被拒绝: ${attachment.replace(/[.]/g, '\\.')} `),
    },
    {
      // Any frame can write a data: address, so none is saved, not even the page's own.
      what: "the page's own link to a data: address",
      script: () => `const link = document.createElement('a');
        link.href = 'data:image/png;base64,AQID';
        link.download = 'page.png';
        link.click();`,
      refused: /^下载被拒绝: data:image\/png;base64,AQID /,
    },
  ];

  for (const { what, script, refused } of cases) {
    test(`${what} is refused, and told so in the console`, async () => {
      const before = await listing();
      await run.control.evalJs(`${keepConsoleErrors} window.__consoleErrors = []; ${script()} return true;`);
      const error = await firstConsoleError(run.control, 'the refusal');
      assert.match(error, typeof refused === 'function' ? refused() : refused);
      assert.deepEqual(await listing(), before);
    });
  }
});

// The fill-up needs a mount namespace of its own, which only root can make.
const mountsOfItsOwn = spawnSync('unshare', ['--mount', '--', 'true']).status === 0;

describe('a Download folder that fills up during a save', { skip: !mountsOfItsOwn && 'no mount namespace can be made here' }, () => {
  let app;
  let control;
  // The program runs in a mount namespace of its own with a small file
  // system over the Download folder; the test looks into it through the
  // program's namespace.
  const inFolder = async () =>
    (await execute('nsenter', ['--target', String(app.pid), '--mount', '--', 'ls', '-A', downloads])).stdout.split('\n').filter(Boolean).sort();
  before(async () => {
    await mkdir(downloads, { recursive: true });
    app = spawn('unshare', ['--mount', '--', 'sh', '-c', 'mount -t tmpfs -o size=64k,mode=0755 sorv-full "$1" && exec "$2"', 'sh', downloads, path.join(BUILD_DIR, 'sorv-faulty')], {
      env: { ...desktop.env, SORV_TEST_CONTROL: desktop.controlPath },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    app.output = '';
    app.stdout.on('data', (d) => (app.output += d));
    app.stderr.on('data', (d) => (app.output += d));
    control = await desktop.control();
    await control.pageReady();
  });
  after(async () => {
    if (control) await quit({ app, control }).catch(() => app.kill('SIGKILL'));
  });

  test('is reported in the console and leaves no partial file', async () => {
    assert.deepEqual(await inFolder(), []);
    // A megabyte in a folder that holds 64 KiB.
    await control.evalJs(`${keepConsoleErrors}
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([new Uint8Array(1024 * 1024).fill(9)], { type: 'image/png' }));
      link.download = '送货单-3f9a2c1b.png';
      link.click();
      return true;`);
    const error = await firstConsoleError(control, 'a console error');
    assert.match(error, /^下载失败: 送货单-3f9a2c1b\.png /);
    assert.deepEqual(await inFolder(), []);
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
    assert.match(error, /^下载被拒绝: blob:/);
    assert.deepEqual(await listing(), before);
  });
});
