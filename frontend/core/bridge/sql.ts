// Client of the shell's SQL service. Statements run in the shell; the page only
// names the database and passes "?" placeholders with their values.
import { invoke } from './invoke';

export interface QueryResult {
  rowsAffected: number;
  lastInsertId: number;
}

export type BindValue = string | number | boolean | null | unknown[] | Record<string, unknown>;

export class Database {
  private constructor(readonly path: string) {}

  /** Opens (creating if missing) a database such as "sqlite:sorv.db". */
  static async load(path: string): Promise<Database> {
    const name = await invoke<string>('plugin:sql|load', { db: path });
    return new Database(name);
  }

  async execute(query: string, values: BindValue[] = []): Promise<QueryResult> {
    const [rowsAffected, lastInsertId] = await invoke<[number, number]>('plugin:sql|execute', {
      db: this.path,
      query,
      values,
    });
    return { rowsAffected, lastInsertId };
  }

  async select<T = Record<string, unknown>[]>(query: string, values: BindValue[] = []): Promise<T> {
    return invoke<T>('plugin:sql|select', { db: this.path, query, values });
  }

  async close(): Promise<boolean> {
    return invoke<boolean>('plugin:sql|close', { db: this.path });
  }
}
