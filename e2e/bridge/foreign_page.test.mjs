// Another page open in the same browser (any site, or a local program's page)
// must not drive the development server's bridge nor read its token.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launchBrowser } from '../lib/browser.mjs';
import { startShell } from '../lib/shell.mjs';

let shell;
let browser;
let foreign;

function startForeignSite() {
  return new Promise((resolve) => {
    const server = createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!doctype html><html><head><title>elsewhere</title></head><body></body></html>');
    });
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, stop: () => new Promise((r) => server.close(r)) });
    });
  });
}

before(async () => {
  shell = await startShell();
  foreign = await startForeignSite();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await foreign?.stop();
  await shell?.stop();
});

test('a page of another origin cannot call the bridge, even knowing the token', async () => {
  const page = await browser.page();
  await page.goto(foreign.url);
  const outcome = await page.evaluate(
    async ({ base, token }) => {
      const attempts = {};
      try {
        const r = await fetch(`${base}ipc/${encodeURIComponent('plugin:sql|load')}`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': token },
          body: JSON.stringify({ db: 'sqlite:foreign-cors.db' }),
        });
        attempts.cors = `status ${r.status}`;
      } catch (error) {
        attempts.cors = `failed: ${error.name}`;
      }
      // A "simple" request needs no preflight, so it does reach the server.
      const simple = await fetch(`${base}ipc/${encodeURIComponent('plugin:sql|load')}`, {
        method: 'POST',
        mode: 'no-cors',
        headers: { 'Content-Type': 'text/plain' },
        body: JSON.stringify({ db: 'sqlite:foreign-simple.db' }),
      });
      attempts.simple = simple.type;
      return attempts;
    },
    { base: shell.url, token: shell.token },
  );
  assert.equal(outcome.cors, 'failed: TypeError');
  assert.equal(outcome.simple, 'opaque');
  // Neither call ran: loading a database would have created its file.
  for (const name of ['foreign-cors.db', 'foreign-simple.db']) {
    assert.equal(existsSync(path.join(shell.home.appConfig, name)), false, name);
  }
});

test("a page of another origin cannot read the served page's token", async () => {
  const page = await browser.page();
  await page.goto(foreign.url);
  const outcome = await page.evaluate(async (base) => {
    let cors;
    try {
      cors = (await (await fetch(base)).text()).length;
    } catch (error) {
      cors = `failed: ${error.name}`;
    }
    const opaque = await fetch(base, { mode: 'no-cors' });
    return { cors, opaqueType: opaque.type, opaqueText: await opaque.text() };
  }, shell.url);
  assert.deepEqual(outcome, { cors: 'failed: TypeError', opaqueType: 'opaque', opaqueText: '' });
});

test('the served page itself calls the bridge with the token from its head', async () => {
  const page = await browser.page();
  await page.goto(shell.url);
  const answer = await page.evaluate(async () => {
    const token = document.querySelector('meta[name="sorv-bridge-token"]').content;
    const r = await fetch(`/ipc/${encodeURIComponent('plugin:sql|load')}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': token },
      body: JSON.stringify({ db: 'sqlite:own-page.db' }),
    });
    return [r.status, await r.json()];
  });
  assert.deepEqual(answer, [200, 'sqlite:own-page.db']);
  assert.equal(existsSync(path.join(shell.home.appConfig, 'own-page.db')), true);
});
