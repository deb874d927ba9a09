import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./invoke', () => ({ invoke: vi.fn() }));

import { invoke } from './invoke';
import { Database } from './sql';
import { Store } from './store';

const invoked = () => vi.mocked(invoke).mock.calls.map(([cmd, args]) => [cmd, args]);

beforeEach(() => {
  vi.mocked(invoke).mockReset();
});

describe('SQL client', () => {
  it('loads by name and passes the answered name back', async () => {
    vi.mocked(invoke).mockResolvedValueOnce('sqlite:sorv.db').mockResolvedValueOnce([]);
    const db = await Database.load('sqlite:sorv.db');
    await db.select('SELECT 1');
    expect(invoked()).toEqual([
      ['plugin:sql|load', { db: 'sqlite:sorv.db' }],
      ['plugin:sql|select', { db: 'sqlite:sorv.db', query: 'SELECT 1', values: [] }],
    ]);
  });

  it('turns the execute answer into rowsAffected and lastInsertId', async () => {
    vi.mocked(invoke).mockResolvedValueOnce('sqlite:a.db').mockResolvedValueOnce([1, 42]);
    const db = await Database.load('sqlite:a.db');
    await expect(db.execute('INSERT INTO t VALUES (?)', ['x'])).resolves.toEqual({
      rowsAffected: 1,
      lastInsertId: 42,
    });
    expect(invoked()[1][1]).toEqual({ db: 'sqlite:a.db', query: 'INSERT INTO t VALUES (?)', values: ['x'] });
  });

  it('passes the shell error text through unchanged', async () => {
    vi.mocked(invoke).mockRejectedValueOnce('invalid connection url: mysql:x');
    await expect(Database.load('mysql:x')).rejects.toBe('invalid connection url: mysql:x');
  });
});

describe('key-value client', () => {
  it.each([
    ['a present value', [{ a: 1 }, true], { a: 1 }],
    ['a present null', [null, true], null],
    ['an absent key', [null, false], undefined],
  ])('get of %s', async (_name, answer, expected) => {
    vi.mocked(invoke).mockResolvedValueOnce(7).mockResolvedValueOnce(answer);
    const store = await Store.load('auth.json');
    expect(store.rid).toBe(7);
    await expect(store.get('token')).resolves.toEqual(expected);
    expect(invoked()).toEqual([
      ['plugin:store|load', { path: 'auth.json' }],
      ['plugin:store|get', { rid: 7, key: 'token' }],
    ]);
  });

  it('sets, deletes and saves on its resource id', async () => {
    vi.mocked(invoke).mockResolvedValueOnce(3).mockResolvedValue(true);
    const store = await Store.load('settings.json');
    await store.set('theme_mode', 'dark');
    await expect(store.delete('brand_theme')).resolves.toBe(true);
    await store.save();
    expect(invoked().slice(1)).toEqual([
      ['plugin:store|set', { rid: 3, key: 'theme_mode', value: 'dark' }],
      ['plugin:store|delete', { rid: 3, key: 'brand_theme' }],
      ['plugin:store|save', { rid: 3 }],
    ]);
  });
});
