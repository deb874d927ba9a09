// Bridge calls in the real window through the shell's script message handler:
// the page posts the same path and headers as the fetch form, the body as text
// (JSON as its own text, bytes one character per byte), and is answered
// {status, contentType, body} by the same rule. A JSON call, a raw-bytes call
// that lands in a file, a call the permission grants refuse, and many calls at
// once.

import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { exitOf, startDesktop } from './harness.mjs';

// Posts one call and decodes the reply the way the page's client does; the
// outcome comes back as plain JSON for the test to look at.
const POST = `
  const post = async (command, body, headers) => {
    const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.sorvIpc;
    if (!handler) return { missing: true };
    const reply = await handler.postMessage({ path: '/ipc/' + encodeURIComponent(command), headers, body });
    const text = reply.contentType === 'application/json' ? reply.body : null;
    return {
      status: reply.status,
      contentType: reply.contentType,
      value: text === null || text === '' ? null : JSON.parse(text),
    };
  };
  const json = (args) => JSON.stringify(args);
  const JSON_HEADERS = { 'Content-Type': 'application/json' };
`;

let desktop;
let app;
let control;

before(async () => {
  desktop = await startDesktop();
  await mkdir(path.join(desktop.env.HOME, 'Downloads'), { recursive: true });
  app = desktop.start({ binary: 'sorv-faulty', control: true });
  control = await desktop.control();
  await control.pageReady();
});

after(async () => {
  if (control) {
    await control.send('tray-menu quit').catch(() => {});
    control.close();
    await exitOf(app, 10000).catch(() => {});
  }
  await desktop?.stop();
});

test('a JSON call is answered with JSON', async () => {
  const answer = await control.evalJs(`${POST}
    return post('plugin:path|join', json({ paths: ['ab', 'cd'] }), JSON_HEADERS);`);
  assert.deepEqual(answer, { status: 200, contentType: 'application/json', value: 'ab/cd' });
});

test('a raw-bytes call writes exactly those bytes into the Download folder', async () => {
  const answer = await control.evalJs(`${POST}
    const data = new Uint8Array(70000);
    for (let i = 0; i < data.length; i++) data[i] = (i * 31 + 7) & 255;
    let text = '';
    for (let i = 0; i < data.length; i++) text += String.fromCharCode(data[i]);
    return post('plugin:fs|write_file', text, {
      'Content-Type': 'application/octet-stream',
      path: encodeURIComponent('sorv bridge é.bin'),
      options: JSON.stringify({ baseDir: 7 }),
    });`);
  assert.equal(answer.status, 200, JSON.stringify(answer));
  const written = await readFile(path.join(desktop.env.HOME, 'Downloads', 'sorv bridge é.bin'));
  const expected = Buffer.alloc(70000);
  for (let i = 0; i < expected.length; i++) expected[i] = (i * 31 + 7) & 255;
  assert.ok(written.equals(expected), `wrote ${written.length} bytes that differ from those sent`);
});

test('a refused call is answered 400 with the error text', async () => {
  const answer = await control.evalJs(`${POST}
    return post('plugin:opener|open_path', json({ path: '/tmp' }), JSON_HEADERS);`);
  assert.deepEqual(answer, {
    status: 400,
    contentType: 'application/json',
    value: 'Command plugin:opener|open_path not allowed by ACL',
  });
});

test('a message that is not a bridge call is refused, and the handler keeps working', async () => {
  const answers = await control.evalJs(`${POST}
    const wrong = await post('', json({}), JSON_HEADERS);
    const bad = await window.webkit.messageHandlers.sorvIpc.postMessage({ path: '/elsewhere', headers: {} });
    const good = await post('plugin:path|join', json({ paths: ['x', 'y'] }), JSON_HEADERS);
    return [wrong.status, bad.status, good.value];`);
  assert.deepEqual(answers, [400, 400, 'x/y']);
});

test('calls made at once are each answered with their own result', async () => {
  const results = await control.evalJs(`${POST}
    const calls = Array.from({ length: 200 }, (_, i) => post('plugin:path|join', json({ paths: ['p', String(i)] }), JSON_HEADERS));
    return (await Promise.all(calls)).map((answer) => answer.value);`);
  assert.deepEqual(results, Array.from({ length: 200 }, (_, i) => `p/${i}`));
});
