import { describe, expect, it } from 'vitest';
import type { Product } from '../core/api/types';
import {
  activeByStock,
  countActiveLowStock,
  inventoryFigures,
  lowStockProducts,
  parseStockText,
  stockRowMark,
  stockState,
} from './stock';

const product = (id: string, fields: Partial<Product> = {}) =>
  ({ id, name: id, is_active: true, stock: null, stock_alert: null, cost_price: null, ...fields }) as Product;

// One product per case; what the inventory's counters, its row and the low-stock page make of it.
describe.each([
  // stock, threshold, inventory state, row mark, on the low-stock page
  { stock: 3, alert: 5, state: 'low', row: 'low', alertPage: true },
  { stock: 5, alert: 5, state: 'low', row: 'low', alertPage: true },
  { stock: 6, alert: 5, state: 'normal', row: 'normal', alertPage: false },
  { stock: 0, alert: 5, state: 'out', row: 'out', alertPage: true },
  { stock: 0, alert: null, state: 'out', row: 'out', alertPage: true },
  { stock: null, alert: null, state: 'out', row: 'out', alertPage: true },
  { stock: 2, alert: null, state: 'normal', row: 'normal', alertPage: false },
  { stock: -2, alert: 5, state: 'normal', row: 'low', alertPage: true },
  { stock: -2, alert: null, state: 'normal', row: 'low', alertPage: true },
  { stock: 7.5, alert: 7.5, state: 'low', row: 'low', alertPage: true },
  { stock: 0.5, alert: 0, state: 'normal', row: 'normal', alertPage: false },
] as const)('stock $stock with threshold $alert', ({ stock, alert, state, row, alertPage }) => {
  const p = product('p', { stock, stock_alert: alert });
  it(`is ${state} in the inventory's counters and filters`, () => expect(stockState(p)).toBe(state));
  it(`is marked ${row} in its row`, () => expect(stockRowMark(p)).toBe(row));
  it(`is ${alertPage ? '' : 'not '}on the low-stock page`, () => {
    expect(lowStockProducts([p]).length).toBe(alertPage ? 1 : 0);
    expect(countActiveLowStock([p])).toBe(alertPage ? 1 : 0);
  });
});

describe('inventoryFigures', () => {
  it.each([
    ['stock × cost of active products', [product('a', { stock: 10, cost_price: 2.5 })], { low: 0, out: 0, value: 25 }],
    ['inactive products add nothing and count nowhere', [product('a', { stock: 0, cost_price: 9, is_active: false })], { low: 0, out: 0, value: 0 }],
    ['a negative stock lowers the value and is counted neither low nor out', [
      product('a', { stock: 10, cost_price: 3 }), product('b', { stock: -2, stock_alert: 5, cost_price: 3 }),
    ], { low: 0, out: 0, value: 24 }],
    ['missing cost counts as 0', [product('a', { stock: 4 })], { low: 0, out: 0, value: 0 }],
    ['an unreadable amount from the service does not blank the sum', [
      product('a', { stock: 2, cost_price: NaN }), product('b', { stock: 1, cost_price: 4 }),
    ], { low: 0, out: 0, value: 4 }],
    ['reckoned in fen', [product('a', { stock: 1, cost_price: 0.1 }), product('b', { stock: 1, cost_price: 0.2 }),
      product('c', { stock: 3, cost_price: 1.1 })], { low: 0, out: 0, value: 3.6 }],
    ['low and out apart', [
      product('a', { stock: 0 }), product('b', { stock: 3, stock_alert: 5 }), product('c', { stock: 5, stock_alert: 5 }),
      product('d', { stock: 9, stock_alert: 5 }),
    ], { low: 2, out: 1, value: 0 }],
  ])('%s', (_case, products, figures) => {
    expect(inventoryFigures(products)).toEqual(figures);
  });
});

describe('activeByStock', () => {
  it('sorts ascending with missing stock as 0; equal stocks keep the order of the list; inactive ones are left out', () => {
    const list = [
      product('ten-a', { stock: 10 }),
      product('none', { stock: null }),
      product('zero', { stock: 0 }),
      product('gone', { stock: -9, is_active: false }),
      product('ten-b', { stock: 10 }),
      product('minus', { stock: -2 }),
      product('three', { stock: 3 }),
      product('ten-c', { stock: 10 }),
      product('nan', { stock: NaN }),
      product('minus-zero', { stock: -0 }),
      product('two-and-a-half', { stock: 2.5 }),
      product('two-and-a-bit', { stock: 2.25 }),
      product('huge', { stock: 1e9 }),
    ];
    expect(activeByStock(list).map((p) => p.id)).toEqual([
      'minus', 'none', 'zero', 'nan', 'minus-zero', 'two-and-a-bit', 'two-and-a-half', 'three', 'ten-a', 'ten-b', 'ten-c',
      'huge',
    ]);
  });

  it('gives nothing for nothing', () => {
    expect(activeByStock([])).toEqual([]);
    expect(activeByStock([product('gone', { is_active: false })])).toEqual([]);
  });

  it('leaves the list it was given alone', () => {
    const list = [product('b', { stock: 2 }), product('a', { stock: 1 })];
    activeByStock(list);
    expect(list.map((p) => p.id)).toEqual(['b', 'a']);
  });
});

describe('parseStockText', () => {
  it.each([
    ['12', 12],
    ['7.5', 7.5],
    ['0', 0],
    [' 3 ', 3],
    ['', null],
    ['   ', null],
    ['-1', null],
    ['-0.01', null],
    ['abc', null],
    ['1e400', null],
  ])('%j reads as %j', (text, stock) => {
    expect(parseStockText(text)).toBe(stock);
  });
});
