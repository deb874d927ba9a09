// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { NAV_ITEMS } from './navItems';

const KEY = 'sorv-nav-prefs';

// The store reads local storage when its module loads, so each case loads a fresh copy.
async function freshPrefs() {
  vi.resetModules();
  return (await import('./navPrefs')).useNavPrefs;
}

const ids = (list: { id: string }[]) => list.map((e) => e.id);
const stored = () => JSON.parse(localStorage.getItem(KEY) ?? 'null');

beforeEach(() => localStorage.clear());

describe('navigation preferences', () => {
  it('starts wide with the default entries and writes nothing before the first change', async () => {
    const prefs = await freshPrefs();
    expect(prefs.getState().layout).toBe('default');
    expect(ids(prefs.getState().navOrder)).toEqual(ids([...NAV_ITEMS]));
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it('stores layout and the whole entries under version 0, without the actions', async () => {
    const prefs = await freshPrefs();
    prefs.getState().setLayout('compact');
    expect(stored()).toEqual({ state: { layout: 'compact', navOrder: [...NAV_ITEMS] }, version: 0 });
  });

  it.each([
    ['orders onto customers', 1, 3, ['home', 'products', 'customers', 'orders', 'delivery', 'inventory']],
    ['region-analysis onto home', 7, 0, ['region-analysis', 'home', 'orders', 'products', 'customers', 'delivery']],
  ])('reorders %s over the whole list', async (_name, from, to, head) => {
    const prefs = await freshPrefs();
    prefs.getState().reorder(from, to);
    expect(ids(prefs.getState().navOrder).slice(0, 6)).toEqual(head);
    expect(ids(stored().state.navOrder)).toEqual(ids(prefs.getState().navOrder));
  });

  it('keeps the layout when the order is reset', async () => {
    const prefs = await freshPrefs();
    prefs.getState().setLayout('icon-only');
    prefs.getState().reorder(0, 5);
    prefs.getState().resetOrder();
    expect(prefs.getState().layout).toBe('icon-only');
    expect(ids(prefs.getState().navOrder)).toEqual(ids([...NAV_ITEMS]));
    expect(stored().state.layout).toBe('icon-only');
  });

  it('uses a stored order exactly as stored, labels included', async () => {
    const navOrder = [
      { id: 'orders', label: '我的订单', group: 'main' },
      { id: 'home', label: '首页总览', group: 'main' },
    ];
    localStorage.setItem(KEY, JSON.stringify({ state: { layout: 'compact', navOrder }, version: 0 }));
    const prefs = await freshPrefs();
    expect(prefs.getState().layout).toBe('compact');
    expect(prefs.getState().navOrder).toEqual(navOrder);
  });

  it('ignores and logs a stored form of another version', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem(KEY, JSON.stringify({ state: { layout: 'icon-only', navOrder: [] }, version: 3 }));
    const prefs = await freshPrefs();
    expect(prefs.getState().layout).toBe('default');
    expect(prefs.getState().navOrder).toHaveLength(NAV_ITEMS.length);
    expect(error).toHaveBeenCalled();
  });

  it('leaves the defaults when the stored text is not JSON', async () => {
    localStorage.setItem(KEY, '{broken');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const prefs = await freshPrefs();
    expect(prefs.getState().layout).toBe('default');
  });
});
