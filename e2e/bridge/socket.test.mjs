// Development mode's bridge socket from Chromium: the page's client sends its
// JSON calls over one WebSocket, many at once, and the socket opens only for
// the served page with its token.

import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, test } from 'node:test';

import { launchBrowser } from '../lib/browser.mjs';
import { startShell } from '../lib/shell.mjs';
import { bundleClients } from './bundle.mjs';

let shell;
let browser;
let page;
let foreign;

before(async () => {
  const script = await bundleClients();
  shell = await startShell();
  browser = await launchBrowser();
  page = await browser.page();
  await page.goto(shell.url);
  await page.evaluate(script);
  foreign = await new Promise((resolve) => {
    const server = createServer((req, res) => res.end('<!doctype html><title>elsewhere</title>'));
    server.listen(0, '127.0.0.1', () =>
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, stop: () => new Promise((r) => server.close(r)) }));
  });
});
after(async () => {
  await browser?.close();
  await foreign?.stop();
  await shell?.stop();
});

// Whether a WebSocket to the bridge opens from the current page with these protocols.
const opens = (target, url, protocols) =>
  target.evaluate(
    ([address, offered]) =>
      new Promise((resolve) => {
        const ws = new WebSocket(address, offered);
        ws.onopen = () => {
          ws.close();
          resolve('opened');
        };
        ws.onclose = () => resolve('refused');
      }),
    [url, protocols],
  );

test("the page's JSON calls go over the socket, many at once, each with its own answer; bytes go by POST", async () => {
  const result = await page.evaluate(async () => {
    const posts = [];
    const realFetch = window.fetch;
    window.fetch = (input, init) => {
      posts.push(String(input));
      return realFetch(input, init);
    };
    try {
      const c = window.SorvClients;
      const joined = await Promise.all(
        Array.from({ length: 300 }, (_, i) => c.invoke('plugin:path|join', { paths: ['dir', `file-${i}`] })),
      );
      const refused = await c.invoke('plugin:opener|open_path', { path: '/tmp' }).catch((e) => e);
      const db = await c.Database.load('sqlite:socket-probe.db');
      const rows = await db.select('SELECT 2 AS b, 1 AS a');
      const folder = await c.invoke('plugin:path|resolve_directory', { directory: 7 });
      const written = await c
        .invoke('plugin:fs|write_file', new Uint8Array([1, 2, 3]), {
          headers: { path: encodeURIComponent(`${folder}/x.bin`), options: '{}' },
        })
        .catch((e) => e);
      return {
        allRight: joined.every((answer, i) => answer === `dir/file-${i}`),
        refused,
        rows,
        posts: posts.map((p) => decodeURIComponent(p)),
        written: typeof written,
      };
    } finally {
      window.fetch = realFetch;
    }
  });
  assert.deepEqual(result, {
    allRight: true,
    refused: 'Command plugin:opener|open_path not allowed by ACL',
    rows: [{ b: 2, a: 1 }],
    posts: ['/ipc/plugin:fs|write_file'],
    written: result.written,
  });
});

test('the socket opens only for the served page offering its token', async () => {
  const address = `${shell.url.replace('http:', 'ws:')}ipc-socket`;
  const wrong = shell.token.replace(/.$/, (c) => (c === '0' ? '1' : '0'));
  for (const [protocols, expected] of [
    [['sorv-bridge', `sorv-token.${shell.token}`], 'opened'],
    [['sorv-bridge'], 'refused'],
    [['sorv-bridge', `sorv-token.${wrong}`], 'refused'],
    // The token counts only as a protocol of its own, never inside another name.
    [['sorv-bridge', `xsorv-token.${shell.token}`], 'refused'],
  ]) {
    assert.equal(await opens(page, address, protocols), expected, protocols.join(' '));
  }
  const elsewhere = await browser.context.newPage();
  await elsewhere.goto(foreign.url);
  assert.equal(await opens(elsewhere, address, ['sorv-bridge', `sorv-token.${shell.token}`]), 'refused');
  await elsewhere.close();
});

test('sockets left open and idle do not keep calls or new sockets out', async () => {
  const address = `${shell.url.replace('http:', 'ws:')}ipc-socket`;
  const result = await page.evaluate(
    async ([url, token]) => {
      const open = () =>
        new Promise((resolve, reject) => {
          const ws = new WebSocket(url, ['sorv-bridge', `sorv-token.${token}`]);
          ws.onopen = () => resolve(ws);
          ws.onclose = () => reject(new Error('refused'));
        });
      // More than the server once had connections in all.
      const idle = [];
      for (let i = 0; i < 80; i++) idle.push(await open());
      const c = window.SorvClients;
      const byPost = await c.invoke('plugin:path|join', { paths: ['a', 'b'] }, { headers: {} });
      const fresh = await open();
      const reply = await new Promise((resolve) => {
        fresh.onmessage = (event) => resolve(event.data);
        fresh.send('1\n/ipc/plugin%3Apath%7Cjoin\n{"paths":["c","d"]}');
      });
      for (const ws of [...idle, fresh]) ws.close();
      return { opened: idle.length, byPost, reply };
    },
    [address, shell.token],
  );
  assert.deepEqual(result, { opened: 80, byPost: 'a/b', reply: '1\n200\n"c/d"' });
});
