// The cache file when the program is killed while it writes a large pull:
// the real window, the stand-in seeded with a shop of many records, and the
// file read afterwards by the sqlite3 program, as the next start would find it.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { stat } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import { serviceClient, startStandin } from '../lib/standin.mjs';
import { exitOf, startDesktop, waitFor } from './harness.mjs';
import { OWNER, pageHands } from './page-hands.mjs';

const run = promisify(execFile);
const LARGE = { products: 10000, customers: 2000, orders: 10000 };

let desktop;
let standin;
before(async () => {
  standin = await startStandin();
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
  await standin?.stop();
});

async function sqlite(file, query) {
  try {
    return JSON.parse((await run('sqlite3', ['-json', file, query])).stdout || '[]');
  } catch (error) {
    if (error.code === 'ENOENT') throw new Error('sqlite3 (Debian package "sqlite3") is needed');
    throw error;
  }
}

// What a pull leaves in the file: the ids of each list and the time it noted.
async function cacheContents(file) {
  const ids = async (table) => (await sqlite(file, `SELECT id FROM ${table} ORDER BY id`)).map((r) => r.id);
  const [meta] = await sqlite(file, "SELECT value FROM sync_meta WHERE key='last_synced_at'");
  return { products: await ids('products'), customers: await ids('customers'), orders: await ids('orders'),
    syncedAt: meta?.value ?? null };
}

async function serviceLists() {
  const call = serviceClient(standin.origin);
  const { accessToken: token } = await call('POST', '/auth/login', { body: OWNER });
  const ids = async (list) => (await call('GET', `/${list}`, { token }))[list].map((r) => r.id).sort();
  return { products: await ids('products'), customers: await ids('customers'), orders: await ids('orders') };
}

const sameIds = (a, b) => a.length === b.length && a.every((id, i) => id === b[i]);

test('a kill -9 during the write-back of a large pull leaves the rows before it or after it, never a mix', async (t) => {
  const db = path.join(desktop.roamingDir, 'sorv.db');
  const wal = `${db}-wal`;

  // The cache as a day's work left it: the sample shop, pulled and written back.
  const first = desktop.start({ binary: 'sorv-faulty', control: true });
  const control = await desktop.control();
  await control.pageReady();
  await pageHands(control).signIn();
  const small = await serviceLists();
  await waitFor(async () => {
    const now = await cacheContents(db);
    return now.syncedAt && sameIds(now.products, small.products) && sameIds(now.orders, small.orders);
  }, { what: 'the first write-back', timeout: 60000 });
  await control.send('tray-menu quit').catch(() => {});
  control.close();
  assert.equal(await exitOf(first, 20000), 0);
  const before = await cacheContents(db);

  // The shop grows on the service; the next start signs in with the stored
  // token and pulls it, and the program is killed while that pull is written.
  await standin.control.seed(LARGE);
  const large = await serviceLists();
  const second = desktop.start({ binary: 'sorv-faulty' });
  const walAtStart = await stat(wal).then((s) => s.size, () => 0);
  // The journal grows while the write-back's transaction runs; a large one
  // spills into it long before it commits.
  await waitFor(async () => (await stat(wal).then((s) => s.size, () => 0)) > walAtStart + 1024 * 1024,
    { what: 'the write-back to begin', timeout: 120000, interval: 5 });
  second.kill('SIGKILL');
  await exitOf(second, 20000);

  assert.deepEqual(await sqlite(db, 'PRAGMA integrity_check'), [{ integrity_check: 'ok' }]);
  const after = await cacheContents(db);
  const isBefore = sameIds(after.products, before.products) && sameIds(after.customers, before.customers) &&
    sameIds(after.orders, before.orders) && after.syncedAt === before.syncedAt;
  const isAfter = sameIds(after.products, large.products) && sameIds(after.customers, large.customers) &&
    sameIds(after.orders, large.orders) && after.syncedAt !== before.syncedAt;
  const counts = (c) => `${c.products.length} products, ${c.customers.length} customers, ${c.orders.length} orders, ` +
    `synced ${c.syncedAt}`;
  assert.ok(isBefore || isAfter, `the file holds ${counts(after)}; before the pull: ${counts(before)}`);
  t.diagnostic(`the file holds the rows ${isBefore ? 'from before' : 'of'} the pull`);
});
