// Whose rows the cache holds. The file is shared by every account that signs
// in on this computer, so when another user signs in the rows of the one
// before are removed before anything reads them. Every cache operation passes
// through `withCache`, which holds it back while such a change is made.
import type { Database } from '../bridge/sql';
import { getDb } from './connection';
import { SYNC_META, TABLES } from './schema';

/** The key of sync_meta that names the user the cached rows belong to. */
export const OWNER_KEY = 'user_id';

let owner: string | null = null;
let claim: Promise<void> = Promise.resolve();
let claimFailed = false;
const inFlight = new Set<Promise<unknown>>();

/** The user the cache was last claimed for in this run, or null before the first sign-in. */
export function cacheOwner(): string | null {
  return owner;
}

async function takeOver(userId: string, waitFor: Promise<unknown>[]): Promise<void> {
  // Statements already sent (a write-back of the user before) land first and go with the rest.
  await Promise.allSettled(waitFor);
  const db = await getDb();
  const rows = await db.select<{ value: unknown }[]>(`SELECT value FROM ${SYNC_META.name} WHERE key=?`, [OWNER_KEY]);
  const recorded = rows[0]?.value ?? null;
  if (recorded === userId) return;
  // A file without an owner comes from before owners were recorded: its rows
  // are those of the one account that used it, and are kept.
  const clear = recorded === null ? '' : TABLES.map((def) => `DELETE FROM ${def.name};`).join(' ');
  await db.execute(`${clear} INSERT OR REPLACE INTO ${SYNC_META.name} (key,value) VALUES (?,?)`, [OWNER_KEY, userId]);
}

/**
 * Makes the cache the signed-in user's. Operations that start afterwards wait
 * for it; when it fails they fail too, rather than show another user's rows.
 */
export function claimCache(userId: string): Promise<void> {
  if (userId === owner && !claimFailed) return claim;
  owner = userId;
  claimFailed = false;
  const current = takeOver(userId, [claim, ...inFlight]);
  claim = current;
  current.catch(() => {
    if (claim === current) claimFailed = true;
  });
  return current;
}

/** Runs one cache operation on the open database once the cache is the current user's. */
export async function withCache<T>(run: (db: Database) => Promise<T>): Promise<T> {
  const db = await getDb();
  for (let waited = claim; ; waited = claim) {
    await waited;
    if (waited === claim) break;
  }
  const operation = run(db);
  inFlight.add(operation);
  const settle = () => inFlight.delete(operation);
  operation.then(settle, settle);
  return operation;
}
