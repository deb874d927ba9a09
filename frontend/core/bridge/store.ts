// Client of the shell's key-value store: one JSON file per path in the roaming
// data folder, held open by the shell under a resource id.
import { invoke } from './invoke';

export class Store {
  private constructor(readonly rid: number) {}

  /** Opens the file; loading the same path twice gives the same resource id. */
  static async load(path: string): Promise<Store> {
    const rid = await invoke<number>('plugin:store|load', { path });
    return new Store(rid);
  }

  /** The stored value, or undefined when the key is absent. */
  async get<T = unknown>(key: string): Promise<T | undefined> {
    const [value, present] = await invoke<[T, boolean]>('plugin:store|get', { rid: this.rid, key });
    return present ? value : undefined;
  }

  async set(key: string, value: unknown): Promise<void> {
    // JSON has no undefined; the file would otherwise lose the key silently.
    await invoke('plugin:store|set', { rid: this.rid, key, value: value === undefined ? null : value });
  }

  /** True when the key was present. */
  async delete(key: string): Promise<boolean> {
    return invoke<boolean>('plugin:store|delete', { rid: this.rid, key });
  }

  /** Writes the file now instead of after the shell's short delay. */
  async save(): Promise<void> {
    await invoke('plugin:store|save', { rid: this.rid });
  }
}
