// The front end's bridge clients inside the real window's page, against the
// shell's real services: what development mode cannot show about the window's
// own transport (content types, raw bytes both ways, refusals, labels).

import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { bundleClients } from '../bridge/bundle.mjs';
import { startOrigin } from '../bridge/wire.mjs';
import { exitOf, startDesktop } from './harness.mjs';

let desktop;
let app;
let control;
let origin;
let downloads;

/** Runs `fn(SorvClients, arg)` in the window's page; a rejection comes back as { rejected }. */
async function inWindow(fn, arg) {
  const body = `
    const run = new Function('clients', 'arg', 'return (' + ${JSON.stringify(fn.toString())} + ')(clients, arg);');
    try {
      return { value: await run(window.SorvClients, ${JSON.stringify(arg ?? null)}) };
    } catch (error) {
      return { rejected: typeof error === 'string' ? error : String(error?.constructor?.name) + ': ' + error?.message };
    }`;
  return control.evalJs(body);
}

before(async () => {
  const script = await bundleClients();
  desktop = await startDesktop();
  downloads = path.join(desktop.env.HOME, 'Downloads');
  await mkdir(downloads, { recursive: true });
  origin = await startOrigin();
  app = desktop.start({ binary: 'sorv-faulty', control: true });
  control = await desktop.control();
  await control.pageReady();
  // Evaluated as one text, so the bundle's own line breaks and comments survive the control line.
  assert.equal(await control.evalJs(`(0, eval)(${JSON.stringify(script)}); return typeof window.SorvClients;`), 'object');
});

after(async () => {
  if (control) {
    await control.send('tray-menu quit').catch(() => {});
    control.close();
  }
  if (app) await exitOf(app, 10000).catch(() => {});
  await origin?.stop();
  await desktop?.stop();
});

describe('in the window', () => {
  test('SQL: load, execute and select answer JSON with column order and stored kinds', async () => {
    const result = await inWindow(async (c) => {
      const db = await c.Database.load('sqlite:window-probe.db');
      await db.execute('CREATE TABLE IF NOT EXISTS probe (id INTEGER PRIMARY KEY, r REAL, t TEXT, n INTEGER, b BLOB)');
      const inserted = await db.execute('INSERT INTO probe (r, t, n, b) VALUES (?, ?, ?, ?)', [3, 5, null, null]);
      const rows = await db.select('SELECT t, r, n, id FROM probe WHERE id = ?', [inserted.lastInsertId]);
      const blob = await db.select("SELECT X'00FF10' AS b");
      return { path: db.path, inserted, rows, keys: Object.keys(rows[0]), blob };
    });
    assert.deepEqual(result.value, {
      path: 'sqlite:window-probe.db',
      inserted: { rowsAffected: 1, lastInsertId: 1 },
      rows: [{ t: '5.0', r: 3, n: null, id: 1 }],
      keys: ['t', 'r', 'n', 'id'],
      blob: [{ b: [0, 255, 16] }],
    });
  });

  test('store: set, get and save reach the file as pretty JSON', async () => {
    const result = await inWindow(async (c) => {
      const store = await c.Store.load('window-probe.json');
      const missing = await store.get('brand_theme');
      await store.set('brand_theme', 'green');
      await store.set('nested', { a: [1, { b: '中' }] });
      await store.save();
      return { missing: missing === undefined, value: await store.get('nested'), again: (await c.Store.load('window-probe.json')).rid === store.rid };
    });
    assert.deepEqual(result.value, { missing: true, value: { a: [1, { b: '中' }] }, again: true });
    const text = await readFile(path.join(desktop.roamingDir, 'window-probe.json'), 'utf8');
    assert.equal(text.trimEnd(), JSON.stringify({ brand_theme: 'green', nested: { a: [1, { b: '中' }] } }, null, 2));
  });

  test("HTTP: a streamed body is read to its end through the shell's HTTP service", async () => {
    setTimeout(() => origin.releaseSecond(), 200);
    const streamed = await inWindow(async (c, base) => {
      const response = await c.fetch(`${base}/stream`);
      return { status: response.status, header: response.headers.get('x-origin'), text: await response.text() };
    }, origin.url);
    assert.deepEqual(streamed, { value: { status: 200, header: "yes", text: "first-second" } });

    // A body of many chunks, every byte value, comes back whole.
    const echoed = await inWindow(async (c, base) => {
      const sent = Array.from({ length: 300000 }, (_, i) => String.fromCharCode(32 + ((i * 7) % 90))).join('');
      const response = await c.fetch(`${base}/echo`, { method: 'POST', body: sent });
      const echo = await response.json();
      return { same: echo.body === sent, length: echo.body.length };
    }, origin.url);
    assert.deepEqual(echoed.value, { same: true, length: 300000 });
  });

  test('files: write_file sends raw bytes into the Download folder, replacing the file', async () => {
    const result = await inWindow(async (c) => {
      const bytes = new Uint8Array(70000);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31) & 255;
      const write = (data) =>
        c.invoke('plugin:fs|write_file', data, {
          headers: { path: encodeURIComponent('sorv-window-probe.bin'), options: JSON.stringify({ baseDir: 7 }) },
        });
      return [await write(new Uint8Array([9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9])), await write(bytes)];
    });
    assert.deepEqual(result.value, [null, null]);
    const written = await readFile(path.join(downloads, 'sorv-window-probe.bin'));
    assert.equal(written.length, 70000);
    assert.ok(written.every((byte, i) => byte === ((i * 31) & 255)));
  });

  test('refused calls reject with the refusal texts themselves', async () => {
    for (const [command, args, text] of [
      ['plugin:opener|open_path', { path: '/tmp' }, 'Command plugin:opener|open_path not allowed by ACL'],
      ['plugin:window|set_title', { title: 'x' }, 'Command plugin:window|set_title not allowed by ACL'],
      ['foo', {}, 'Command foo not found'],
      ['plugin:fs|scope-app-index', {}, 'Command scope-app-index not found'],
    ]) {
      const result = await inWindow((c, [cmd, a]) => c.invoke(cmd, a).catch((e) => ({ kind: typeof e, text: e })), [command, args]);
      assert.deepEqual(result.value, { kind: 'string', text }, command);
    }
  });

  test('arguments nested too deeply are refused with their text and the shell goes on answering', async () => {
    const result = await inWindow(async (c) => {
      const store = await c.Store.load('window-deep.json');
      let value = 'leaf';
      for (let i = 0; i < 5000; i++) value = [value];
      const refused = await store.set('token', value).then(() => 'stored', (e) => e);
      let fine = 'leaf';
      for (let i = 0; i < 100; i++) fine = [fine];
      await store.set('fine', fine);
      return { refused, present: (await store.get('token')) !== undefined, joined: await c.invoke('plugin:path|join', { paths: ['a', 'b'] }) };
    });
    assert.deepEqual(result.value, {
      refused: "the call's arguments are nested deeper than 128 levels",
      present: false,
      joined: 'a/b',
    });
  });

  test("a malformed escape on the window's scheme gets the answer of every other road", async () => {
    const answers = await control.evalJs(`
      const ask = async (path, init) => {
        try {
          const response = await fetch(path, init);
          const text = await response.text();
          return [response.status, response.headers.get('content-type'), text.includes('<div id="root">') ? 'the page' : text];
        } catch (error) {
          return ['failed', String(error)];
        }
      };
      const call = { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' };
      return [
        await ask('/ipc/plugin%ZZsql%7Cload', call),
        await ask('/ipc/cut%4', call),
        await ask('/assets/index-%zz.js'),
        await ask('/%zzlogo.png?x=1'),
      ];`);
    const refused = [400, 'application/json', '"invalid command name in the request path"'];
    assert.deepEqual(answers, [refused, refused, [200, 'text/html', 'the page'], [200, 'text/html', 'the page']]);
  });

  test("the message road is out of reach of the page's scripts and of frames of other origins", async () => {
    const seen = await control.evalJs(`
      const top = typeof window.webkit?.messageHandlers?.sorvBridge;
      const frame = document.createElement('iframe');
      frame.sandbox = 'allow-scripts';
      const heard = new Promise((resolve) => {
        window.addEventListener('message', (e) => resolve(e.data), { once: true });
        setTimeout(() => resolve('no word from the frame'), 12000);
      });
      const call = ['1', '/ipc/' + encodeURIComponent('plugin:path|join'), '{}'].join(String.fromCharCode(10));
      frame.srcdoc = '<script>let reached = "none"; try { parent.document.dispatchEvent(new CustomEvent("sorv-bridge-call", { detail: ' +
        JSON.stringify(call) + ', cancelable: true })); reached = "dispatched"; } catch (e) { reached = e.name; }' +
        'parent.postMessage({ handler: typeof window.webkit?.messageHandlers?.sorvBridge, reached }, "*");</' + 'script>';
      document.body.appendChild(frame);
      const fromFrame = await heard;
      frame.remove();
      return { top, fromFrame };`);
    assert.deepEqual(seen, { top: 'undefined', fromFrame: { handler: 'undefined', reached: 'SecurityError' } });
  });
});
