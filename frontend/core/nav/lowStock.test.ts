import { describe, expect, it } from 'vitest';
import { countLowStock, isLowStock } from './lowStock';

describe('isLowStock', () => {
  it.each([
    [{ stock: 3, stock_alert: 5 }, true],
    [{ stock: 5, stock_alert: 5 }, true],
    [{ stock: 6, stock_alert: 5 }, false],
    [{ stock: 0, stock_alert: null }, true],
    [{ stock: null, stock_alert: null }, true],
    [{}, true],
    [{ stock: 1 }, false],
    [{ stock: -2, stock_alert: 0 }, true],
    [{ stock: null, stock_alert: 10 }, true],
  ])('%j is low: %s', (product, low) => {
    expect(isLowStock(product)).toBe(low);
  });

  it('counts every product, whatever its active flag', () => {
    const products = [
      { stock: 0, stock_alert: 2, is_active: false },
      { stock: 9, stock_alert: 2, is_active: true },
      { stock: 1, stock_alert: 2, is_active: true },
    ];
    expect(countLowStock(products)).toBe(2);
  });
});
