// Brings the cache file to the tables of the description, in place. The cache
// only holds what the next pull brings back, so where a table cannot be
// brought along it is made anew and refilled, never left half-fitting.
import type { Database } from '../bridge/sql';
import { SCHEMA_VERSION, TABLES, createStatement, type ColumnDef, type TableDef } from './schema';

interface ColumnInfo {
  name: string;
  notnull: number;
  dflt_value: unknown;
  pk: number;
}

const quoteName = (name: string) => `"${name.replace(/"/g, '""')}"`;
const isKey = (column: ColumnDef) => /\bPRIMARY\s+KEY\b/i.test(column.decl);

// SQLite adds a column only when existing rows can take it.
const canAdd = (column: ColumnDef) =>
  !isKey(column) && !/\bUNIQUE\b/i.test(column.decl) && !(/\bNOT\s+NULL\b/i.test(column.decl) && !/\bDEFAULT\b/i.test(column.decl));

async function readVersion(db: Database): Promise<number> {
  const rows = await db.select<{ user_version?: unknown }[]>('PRAGMA user_version');
  const version = Number(rows[0]?.user_version ?? 0);
  return Number.isFinite(version) ? version : 0;
}

async function tablesIn(db: Database): Promise<string[]> {
  const rows = await db.select<{ name: string }[]>(
    "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'",
  );
  return rows.map((row) => row.name);
}

/**
 * Whether the upserts can work on the table as it is once the missing columns
 * are added: every key of the description is the key there, and nothing the
 * upserts leave out must be given.
 */
function needsRebuild(def: TableDef, info: ColumnInfo[]): boolean {
  const have = new Map(info.map((column) => [column.name, column]));
  const described = new Set(def.columns.map((column) => column.name));
  const keyMoved = def.columns.some((column) => isKey(column) && have.has(column.name) && !have.get(column.name)!.pk);
  const extraRequired = info.some(
    (column) => !described.has(column.name) && (column.pk > 0 || (column.notnull && column.dflt_value === null)),
  );
  const unaddable = def.columns.some((column) => !have.has(column.name) && !canAdd(column));
  return keyMoved || extraRequired || unaddable;
}

async function bringAlong(db: Database, def: TableDef): Promise<void> {
  const info = await db.select<ColumnInfo[]>(`PRAGMA table_info(${quoteName(def.name)})`);
  if (needsRebuild(def, info)) {
    await db.execute(`DROP TABLE ${quoteName(def.name)}`);
    await db.execute(createStatement(def));
    return;
  }
  const have = new Set(info.map((column) => column.name));
  for (const column of def.columns) {
    if (!have.has(column.name)) await db.execute(`ALTER TABLE ${def.name} ADD COLUMN ${column.name} ${column.decl}`);
  }
}

async function migrateIn(db: Database, version: number, existing: string[]): Promise<void> {
  const newer = version > SCHEMA_VERSION;
  // A newer program's file: its tables may mean other things than ours.
  if (newer) for (const name of existing) await db.execute(`DROP TABLE ${quoteName(name)}`);
  const kept = newer ? [] : existing;
  for (const def of TABLES) {
    if (!kept.includes(def.name)) await db.execute(createStatement(def));
    else if (version !== SCHEMA_VERSION) await bringAlong(db, def);
  }
  if (version !== SCHEMA_VERSION) await db.execute(`PRAGMA user_version = ${SCHEMA_VERSION}`);
}

/**
 * Creates the missing tables of a new or current file; migrates an older file
 * in place, keeping its rows; empties a file of a newer version. All in one
 * transaction, so a failure leaves the file as it was.
 */
export async function migrate(db: Database): Promise<void> {
  const version = await readVersion(db);
  const existing = await tablesIn(db);
  // The usual start: a current file with every table. Nothing to write.
  if (version === SCHEMA_VERSION && TABLES.every((def) => existing.includes(def.name))) return;
  await db.execute('BEGIN IMMEDIATE');
  try {
    await migrateIn(db, version, existing);
    await db.execute('COMMIT');
  } catch (error) {
    await db.execute('ROLLBACK').catch(() => undefined);
    throw error;
  }
}
