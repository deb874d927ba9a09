// A pull written into the cache in one call, as one transaction: the rows the
// lists no longer hold go, every row of the three lists is written, and the
// time of the pull is noted, all or nothing. A crash at any moment leaves the
// file as it was before the pull or as it is after, never a mix.
//
// Each list travels as one bound JSON text, a row per element and a value per
// column, and one INSERT ... SELECT over json_each writes it whole, so the
// call does not grow with the number of rows.
import type { Customer, Order, Product } from '../api/types';
import { CUSTOMERS, ORDERS, PRODUCTS, SYNC_META, columnList, insertStatement, type TableDef } from './schema';
import { bindFields } from './values';

export interface PulledLists {
  products: Product[];
  customers: Customer[];
  orders: Order[];
}

export interface PullWrite {
  query: string;
  values: string[];
  /** Records left out, each under its table's name. */
  skipped: Record<string, number>;
}

// Rows the lists no longer hold go, except rows still marked as changed
// here; order items go with their order.
const prune = (table: string) =>
  `DELETE FROM ${table} WHERE COALESCE(pending_sync,0)=0 AND id NOT IN (SELECT value FROM json_each(?))`;

const insertRows = (def: TableDef) =>
  `INSERT OR REPLACE INTO ${def.name} (${columnList(def)}) SELECT ` +
  def.columns.map((_, i) => `json_extract(value,'$[${i}]')`).join(',') +
  ' FROM json_each(?)';

const WRITTEN: readonly TableDef[] = [PRODUCTS, CUSTOMERS, ORDERS];

export const PULL_WRITE_SQL = [
  'BEGIN IMMEDIATE',
  ...WRITTEN.map((def) => prune(def.name)),
  'DELETE FROM order_items WHERE order_id NOT IN (SELECT id FROM orders)',
  ...WRITTEN.map(insertRows),
  insertStatement(SYNC_META),
  'COMMIT',
].join(';\n');

// The values land as a value bound on its own would: text, a number, NULL, and
// true, false, lists and objects as the text of their JSON.
function asBound(value: unknown): unknown {
  if (typeof value === 'boolean') return String(value);
  if (value !== null && typeof value === 'object') return JSON.stringify(value);
  return value;
}

// A record without a value that its table requires (a product or customer
// without a name) cannot be stored; it is left out, and the others go in.
const requiredAt = (def: TableDef) =>
  def.columns.flatMap((column, i) => (/\bNOT\s+NULL\b/i.test(column.decl) ? [i] : []));

function rowsOf(def: TableDef, records: readonly object[]) {
  const required = requiredAt(def);
  const columns = def.columns.map((c) => c.name);
  const rows: unknown[][] = [];
  for (const record of records) {
    const row = bindFields(record as Record<string, unknown>, columns, def.flags).map(asBound);
    if (required.every((i) => row[i] !== null)) rows.push(row);
  }
  return { text: JSON.stringify(rows), skipped: records.length - rows.length };
}

/** The call that writes a pull received at `syncedAt`. */
export function pullWrite(lists: PulledLists, syncedAt: string): PullWrite {
  const records = [lists.products, lists.customers, lists.orders];
  const ids = records.map((list) => JSON.stringify(list.map((record) => String(record.id))));
  const rows = WRITTEN.map((def, i) => rowsOf(def, records[i]));
  const skipped: Record<string, number> = {};
  WRITTEN.forEach((def, i) => {
    if (rows[i].skipped > 0) skipped[def.name] = rows[i].skipped;
  });
  return {
    query: PULL_WRITE_SQL,
    values: [...ids, ...rows.map((r) => r.text), 'last_synced_at', syncedAt],
    skipped,
  };
}
