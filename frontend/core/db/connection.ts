// The cache database is opened once for the life of the page; every caller
// that arrives while the opening runs shares it.
import { Database } from '../bridge/sql';
import { migrate } from './migrate';
import { DB_NAME } from './schema';

let openDb: Database | null = null;
let opening: Promise<Database> | null = null;

/** Creates the missing tables, or migrates the file to the current tables. */
export async function initSchema(db?: Database): Promise<void> {
  await migrate(db ?? (await getDb()));
}

async function open(): Promise<Database> {
  const db = await Database.load(DB_NAME);
  // Counted as open before the tables are made: a failed migration fails this
  // opening's callers, and later calls use the database without retrying it.
  openDb = db;
  await initSchema(db);
  return db;
}

export function getDb(): Promise<Database> {
  // A caller that comes while the tables are still being made waits for them,
  // even though the database itself is already loaded.
  if (opening) return opening;
  if (openDb) return Promise.resolve(openDb);
  opening = open().finally(() => {
    opening = null;
  });
  return opening;
}
