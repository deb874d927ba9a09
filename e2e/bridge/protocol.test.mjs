// The bridge as the page meets it, spoken over the wire to the real shell in
// development mode: SQL, key-value files, the shell's HTTP and the refusals.

import assert from 'node:assert/strict';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startShell } from '../lib/shell.mjs';
import { eventually } from '../lib/wait.mjs';
import { call, ok, startOrigin } from './wire.mjs';

const DB = 'sqlite:sorv.db';
let shell;
let origin;
before(async () => {
  shell = await startShell();
  origin = await startOrigin();
});
after(async () => {
  await origin?.stop();
  await shell?.stop();
});

describe('the call form', () => {
  test('a call without the page token is refused', async () => {
    const result = await call(shell, 'plugin:store|load', { path: 'settings.json' }, { token: null });
    assert.equal(result.status, 403);
  });

  test('a call from another origin is refused', async () => {
    const result = await call(
      shell,
      'plugin:store|load',
      { path: 'x.json' },
      { headers: { Origin: 'http://evil.test' } },
    );
    assert.equal(result.status, 403);
  });

  test('a malformed percent escape in the address is refused', async () => {
    // The HTTP layer refuses an address it cannot decode before the call is
    // read, so the answer carries no error text of the bridge.
    for (const address of ['ipc/plugin%3Asql%7', 'ipc/plugin%3Asql%7Cload%zz', 'ipc/plugin%3Asql%7Cload?x=%zz']) {
      const response = await fetch(`${shell.url}${address}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': shell.token },
        body: '{"db":"sqlite:sorv.db"}',
      });
      assert.equal(response.status, 400, address);
    }
  });

  test('an unknown command and a command without a grant answer their texts with 400', async () => {
    for (const [command, text] of [
      ['foo', 'Command foo not found'],
      ['plugin:opener|open_path', 'Command plugin:opener|open_path not allowed by ACL'],
    ]) {
      const result = await call(shell, command, { path: '/tmp' });
      assert.deepEqual(
        [result.status, result.type.split(';')[0], result.answer],
        [400, 'application/json', text],
      );
    }
  });
});

describe('SQL', () => {
  test('a statement before the database is loaded names the database', async () => {
    const result = await call(shell, 'plugin:sql|execute', { db: DB, query: 'SELECT 1', values: [] });
    assert.deepEqual([result.status, result.answer], [400, `database ${DB} not loaded`]);
  });

  test('round trip: load, create, insert, select with the stored kinds', async () => {
    assert.equal(await ok(shell, 'plugin:sql|load', { db: DB }), DB);
    await ok(shell, 'plugin:sql|execute', {
      db: DB,
      query: 'CREATE TABLE IF NOT EXISTS probe (id INTEGER PRIMARY KEY, r REAL, t TEXT, n INTEGER)',
      values: [],
    });
    const inserted = await ok(shell, 'plugin:sql|execute', {
      db: DB,
      query: 'INSERT INTO probe (r, t, n) VALUES (?, ?, ?)',
      values: [3, 5, null],
    });
    assert.equal(inserted[0], 1);
    const rows = await ok(shell, 'plugin:sql|select', {
      db: DB,
      query: 'SELECT r, t, n FROM probe WHERE id = ?',
      values: [inserted[1]],
    });
    assert.deepEqual(rows, [{ r: 3, t: '5.0', n: null }]);
    await stat(path.join(shell.home.appConfig, 'sorv.db'));
  });

  test('a row keeps the order of its result columns', async () => {
    await ok(shell, 'plugin:sql|load', { db: DB });
    const rows = await ok(shell, 'plugin:sql|select', {
      db: DB,
      query: 'SELECT 1 AS zeta, 2 AS alpha, 3 AS mid',
      values: [],
    });
    assert.deepEqual(Object.keys(rows[0]), ['zeta', 'alpha', 'mid']);
  });

  test('an SQLite failure comes back as its text', async () => {
    await ok(shell, 'plugin:sql|load', { db: DB });
    const result = await call(shell, 'plugin:sql|select', {
      db: DB,
      query: 'SELECT * FROM missing',
      values: [],
    });
    assert.equal(result.status, 400);
    assert.match(result.answer, /^error returned from database: \(code: 1\) no such table: missing/);
  });

  test('a connection address of another kind is refused', async () => {
    const result = await call(shell, 'plugin:sql|load', { db: 'mysql:x' });
    assert.deepEqual([result.status, result.answer], [400, 'invalid connection url: mysql:x']);
  });
});

describe('key-value files', () => {
  test('round trip, and the file on disk is pretty JSON', async () => {
    const rid = await ok(shell, 'plugin:store|load', { path: 'settings.json' });
    assert.equal(
      await ok(shell, 'plugin:store|load', { path: 'settings.json' }),
      rid,
      'one resource per file',
    );
    assert.deepEqual(await ok(shell, 'plugin:store|get', { rid, key: 'theme_mode' }), [null, false]);

    await ok(shell, 'plugin:store|set', { rid, key: 'theme_mode', value: 'dark' });
    await ok(shell, 'plugin:store|set', { rid, key: 'nested', value: { a: [1, 2] } });
    await ok(shell, 'plugin:store|save', { rid });
    assert.deepEqual(await ok(shell, 'plugin:store|get', { rid, key: 'theme_mode' }), ['dark', true]);

    const text = await readFile(shell.settingsFile, 'utf8');
    const stored = JSON.parse(text);
    assert.deepEqual(stored, { theme_mode: 'dark', nested: { a: [1, 2] } });
    assert.equal(text.trimEnd(), JSON.stringify(stored, null, 2), 'two-space pretty print');
  });

  test('delete reports presence and the delayed write follows it', async () => {
    const rid = await ok(shell, 'plugin:store|load', { path: 'auth.json' });
    await ok(shell, 'plugin:store|set', { rid, key: 'token', value: 'abc' });
    await eventually(async () => (await shell.readJsonFile(shell.authFile))?.token === 'abc', {
      what: 'the delayed write of auth.json',
    });
    assert.equal(await ok(shell, 'plugin:store|delete', { rid, key: 'token' }), true);
    assert.equal(await ok(shell, 'plugin:store|delete', { rid, key: 'token' }), false);
    await eventually(async () => (await shell.readJsonFile(shell.authFile))?.token === undefined, {
      what: 'the delete reaching auth.json',
    });
  });

  test('a value nested deeper than the limit is refused before the store sees it', async () => {
    const rid = await ok(shell, 'plugin:store|load', { path: 'deep.json' });
    // Written as text: 60,000 levels, as a hostile answer could make it.
    const deep = `{"rid":${rid},"key":"token","value":${'['.repeat(60000)}${']'.repeat(60000)}}`;
    const response = await fetch(`${shell.url}ipc/${encodeURIComponent('plugin:store|set')}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': shell.token },
      body: deep,
    });
    assert.deepEqual([response.status, await response.json()], [400, "the call's arguments are nested deeper than 128 levels"]);
    assert.deepEqual(await ok(shell, 'plugin:store|get', { rid, key: 'token' }), [null, false]);
    // The argument object itself is the first level.
    const fine = JSON.parse(`${'['.repeat(127)}${']'.repeat(127)}`);
    await ok(shell, 'plugin:store|set', { rid, key: 'fine', value: fine });
    assert.deepEqual(await ok(shell, 'plugin:store|get', { rid, key: 'fine' }), [fine, true]);
  });

  test('an unknown resource id is named in the failure', async () => {
    const result = await call(shell, 'plugin:store|get', { rid: 987654, key: 'x' });
    assert.deepEqual([result.status, result.answer], [400, 'The resource id 987654 is invalid.']);
  });
});

describe("the shell's HTTP", () => {
  const send = async (url, method = 'GET', data = null) => {
    const rid = await ok(shell, 'plugin:http|fetch', { clientConfig: { method, url, headers: [], data } });
    return ok(shell, 'plugin:http|fetch_send', { rid });
  };
  const read = (rid) => call(shell, 'plugin:http|fetch_read_body', { rid });

  test('a body of two chunks takes three reads, the last the end marker', async () => {
    const answer = await send(`${origin.url}/stream`);
    assert.equal(answer.status, 200);
    assert.ok(answer.headers.some(([name, value]) => name.toLowerCase() === 'x-origin' && value === 'yes'));

    const first = await read(answer.rid);
    assert.equal(first.type.split(';')[0], 'application/octet-stream');
    assert.equal(first.answer.at(-1), 0);
    assert.equal(new TextDecoder().decode(first.answer.slice(0, -1)), 'first-');

    origin.releaseSecond();
    const second = await read(answer.rid);
    assert.equal(new TextDecoder().decode(second.answer.slice(0, -1)), 'second');
    assert.deepEqual(Array.from((await read(answer.rid)).answer), [1]);

    const after = await read(answer.rid);
    assert.deepEqual([after.status, after.answer], [400, `The resource id ${answer.rid} is invalid.`]);
  });

  test('a request body goes out as bytes and the page origin rides along', async () => {
    const answer = await send(`${origin.url}/echo`, 'POST', Array.from(new TextEncoder().encode('hi there')));
    const chunks = [];
    for (let i = 0; i < 10; i++) {
      const { answer: bytes } = await read(answer.rid);
      if (bytes.at(-1) === 1) break;
      chunks.push(...bytes.slice(0, -1));
    }
    const echo = JSON.parse(new TextDecoder().decode(new Uint8Array(chunks)));
    assert.equal(echo.method, 'POST');
    assert.equal(echo.body, 'hi there');
    assert.ok(echo.headers.origin, 'an Origin header is sent');
  });

  test('a 204 answer', async () => {
    const answer = await send(`${origin.url}/empty`);
    assert.equal(answer.status, 204);
  });

  test('an address outside the scope is refused before anything is sent', async () => {
    const url = `http://127.0.0.1:${origin.port}/echo`;
    const result = await call(shell, 'plugin:http|fetch', {
      clientConfig: { method: 'GET', url, headers: [], data: null },
    });
    assert.equal(result.status, 400);
    assert.match(result.answer, /^url not allowed on the configured scope: http:\/\/127\.0\.0\.1:/);
  });
});
