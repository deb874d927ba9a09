import { describe, expect, it } from 'vitest';
import type { Order } from '../core/api/types';
import { homeFigures } from './homeFigures';

const orders = (...totals: unknown[]) => totals.map((total_amount, i) => ({ id: `o${i}`, total_amount }) as unknown as Order);

describe('homeFigures turnover', () => {
  it.each([
    ['is added up in fen', orders(0.1, 0.2, 1.1, 1.1, 1.1), 3.6],
    ['counts a total that is not a number as 0', orders(12.5, 'abc', null, '7.5'), 20],
    ['is 0 without orders', orders(), 0],
  ])('%s', (_case, list, turnover) => {
    expect(homeFigures([], 0, list).turnover).toBe(turnover);
  });
});
