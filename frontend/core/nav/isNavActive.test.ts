import { describe, expect, it } from 'vitest';
import { LIT_NAV_ENTRY } from '../state/types';
import { isNavActive } from './isNavActive';
import { NAV_ITEMS, SETTINGS_ENTRY } from './navItems';

const ENTRIES = ['home', 'orders', 'products', 'customers', 'delivery', 'inventory', 'profit-stats', 'region-analysis', 'settings'];

// The page key and the one entry it lights; null when no entry is lit.
const CASES: [string, string | null][] = [
  ['home', 'home'],
  ['products', 'products'],
  ['product-detail', 'products'],
  ['product-add', 'products'],
  ['product-edit', 'products'],
  ['customers', 'customers'],
  ['customer-detail', 'customers'],
  ['customer-create', 'customers'],
  ['customer-edit', null],
  ['orders', 'orders'],
  ['order-detail', 'orders'],
  ['order-create', 'orders'],
  ['order-edit', 'orders'],
  ['inventory', 'inventory'],
  ['stock-alert', 'inventory'],
  ['delivery', 'delivery'],
  ['delivery-task-list', 'delivery'],
  ['delivery-task-detail', 'delivery'],
  ['delivery-batch-detail', null],
  ['profit-stats', 'profit-stats'],
  ['region-analysis', 'region-analysis'],
  ['settings', 'settings'],
  ['staff', null],
  ['shop-info', null],
  ['user-profile', null],
  ['feedback', null],
  ['no-such-page', null],
];

describe('isNavActive', () => {
  it.each(CASES)('on %s lights %s', (page, lit) => {
    const litEntries = ENTRIES.filter((id) => isNavActive(page, id));
    expect(litEntries).toEqual(lit ? [lit] : []);
  });

  it('lights only entries the navigation column has, and each entry on its own page', () => {
    const entries = [...NAV_ITEMS.map((e) => e.id), SETTINGS_ENTRY.id];
    for (const lit of Object.values(LIT_NAV_ENTRY)) expect([null, ...entries]).toContain(lit);
    for (const id of entries) expect(LIT_NAV_ENTRY[id as keyof typeof LIT_NAV_ENTRY]).toBe(id);
  });
});
