// Brings the cache file to the tables of the description, in place, with its
// rows: a table that adding columns cannot bring along is made anew and takes
// the old one's rows, so changes not yet sent (pending_sync) survive it.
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

interface TableInfo {
  name: string;
  sql: string | null;
}

async function tablesIn(db: Database): Promise<TableInfo[]> {
  return db.select<TableInfo[]>("SELECT name, sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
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

// A table is made anew beside the old one and takes over its rows (unsent
// changes among them), column by column as far as both have them; the newest
// row of an id wins, and a row the new table cannot hold is left out.
function rebuild(def: TableDef, info: ColumnInfo[], old: TableInfo): string[] {
  const temporary = `sorv_rebuilt_${def.name}`;
  const have = new Set(info.map((column) => column.name));
  const shared = def.columns.filter((column) => have.has(column.name)).map((column) => quoteName(column.name));
  const newestFirst = /\bWITHOUT\s+ROWID\b/i.test(old.sql ?? '') ? '' : ' ORDER BY rowid DESC';
  const copy =
    shared.length === 0
      ? []
      : [
          `INSERT OR IGNORE INTO ${temporary} (${shared.join(',')}) ` +
            `SELECT ${shared.join(',')} FROM ${quoteName(def.name)}${newestFirst}`,
        ];
  return [
    `DROP TABLE IF EXISTS ${temporary}`,
    createStatement({ ...def, name: temporary }),
    ...copy,
    `DROP TABLE ${quoteName(def.name)}`,
    `ALTER TABLE ${temporary} RENAME TO ${def.name}`,
  ];
}

async function bringAlong(db: Database, def: TableDef, old: TableInfo): Promise<string[]> {
  const info = await db.select<ColumnInfo[]>(`PRAGMA table_info(${quoteName(def.name)})`);
  if (needsRebuild(def, info)) return rebuild(def, info, old);
  const have = new Set(info.map((column) => column.name));
  return def.columns
    .filter((column) => !have.has(column.name))
    .map((column) => `ALTER TABLE ${def.name} ADD COLUMN ${column.name} ${column.decl}`);
}

// What the file needs, read before anything is written.
async function migration(db: Database, version: number, existing: TableInfo[]): Promise<string[]> {
  const newer = version > SCHEMA_VERSION;
  const statements: string[] = [];
  // A newer program's file: its tables may mean other things than ours.
  if (newer) for (const { name } of existing) statements.push(`DROP TABLE ${quoteName(name)}`);
  const kept = newer ? [] : existing;
  for (const def of TABLES) {
    const old = kept.find((table) => table.name === def.name);
    if (!old) statements.push(createStatement(def));
    else if (version !== SCHEMA_VERSION) statements.push(...(await bringAlong(db, def, old)));
  }
  if (version !== SCHEMA_VERSION) statements.push(`PRAGMA user_version = ${SCHEMA_VERSION}`);
  return statements;
}

/**
 * Creates the missing tables of a new or current file; migrates an older file
 * in place, keeping its rows; empties a file of a newer version. All in one
 * call and one transaction, so a failure leaves the file as it was.
 */
export async function migrate(db: Database): Promise<void> {
  const version = await readVersion(db);
  const existing = await tablesIn(db);
  // The usual start: a current file with every table. Nothing to write.
  if (version === SCHEMA_VERSION && TABLES.every((def) => existing.some((table) => table.name === def.name))) return;
  const statements = await migration(db, version, existing);
  await db.execute(['BEGIN IMMEDIATE', ...statements, 'COMMIT'].join(';\n'));
}
