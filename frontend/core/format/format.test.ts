import { describe, expect, it } from 'vitest';
import type { Order } from '../api/types';
import { formatDate } from './dates';
import { formatMoney, formatWholeMoney, fromFen, lineFen, roundMoney, sumFen, toFen } from './money';
import { newestFirst, orderLabel, orderNumberOf } from './orders';

describe('money', () => {
  it.each([
    [12.5, '¥12.50'],
    [0, '¥0.00'],
    [-3.456, '¥-3.46'],
    ['7.1', '¥7.10'],
    [NaN, '¥0.00'],
    [null, '¥0.00'],
    [undefined, '¥0.00'],
    [Infinity, '¥0.00'],
    ['abc', '¥0.00'],
  ])('formatMoney(%j) is %s', (value, text) => {
    expect(formatMoney(value)).toBe(text);
  });

  it.each([
    [1.1, 110],
    [0.30000000000000004, 30],
    [1.005, 101],
    [-1.005, -101],
    [-0.004, 0],
    [642.4000000000054, 64240],
    ['3.30', 330],
    [null, 0],
    ['abc', 0],
  ])('toFen(%j) is %d', (value, fen) => {
    expect(toFen(value)).toBe(fen);
  });

  it('adds and multiplies in fen, and comes back to two decimals', () => {
    expect(fromFen(sumFen([0.1, 0.2]))).toBe(0.3);
    expect(fromFen(lineFen(3, 1.1))).toBe(3.3);
    expect(fromFen(lineFen('2', '0.125'))).toBe(0.25);
    expect(roundMoney(0.1 + 0.2)).toBe(0.3);
    expect(formatMoney(3.3 - 1.1 * 3)).toBe('¥0.00');
  });

  it('takes the full-width sign where a page asks for it', () => {
    expect(formatMoney(3, '￥')).toBe('￥3.00');
  });

  it.each([
    [12345.6, '¥12,346'],
    [0.4, '¥0'],
    [NaN, '¥0'],
  ])('formatWholeMoney(%j) is %s', (value, text) => {
    expect(formatWholeMoney(value)).toBe(text);
  });
});

describe('formatDate', () => {
  // The tests run in the machine's zone; a local time without a zone reads the same everywhere.
  it.each([
    ['2024-05-01T08:09:00', 'YYYY-MM-DD', '2024-05-01'],
    ['2024-05-01T08:09:00', 'YYYY年MM月DD日', '2024年05月01日'],
    ['2024-05-01T08:09:00', 'MM-DD HH:mm', '05-01 08:09'],
    ['2024-05-01T08:09:00', 'YYYY-MM-DD HH:mm', '2024-05-01 08:09'],
    ['2024-05-01T08:09:00', 'MM-DD', '05-01'],
    ['2024-05-01T08:09:00', 'HH:mm', '08:09'],
    [new Date(2024, 4, 1, 8, 9).getTime(), 'YYYY-MM-DD HH:mm', '2024-05-01 08:09'],
    ['not a time', 'YYYY-MM-DD', '—'],
    ['', 'YYYY-MM-DD', '—'],
    [null, 'YYYY-MM-DD', '—'],
    [undefined, 'YYYY-MM-DD', '—'],
  ] as const)('%j as %s is %s', (value, pattern, text) => {
    expect(formatDate(value, pattern)).toBe(text);
  });

  it('gives the caller’s fallback for a missing time', () => {
    expect(formatDate(undefined, 'HH:mm', '')).toBe('');
  });
});

describe('order number and label', () => {
  it.each([
    [{ id: 'abcdef123456', order_number: 'SO-1' }, 'SO-1', 'SO-1'],
    [{ id: 'abcdef123456', orderNumber: 'SO-2' }, 'SO-2', 'SO-2'],
    [{ id: 'abcdef123456', order_number: '', orderNumber: 'SO-3' }, 'SO-3', 'SO-3'],
    [{ id: 'abcdef123456' }, '', 'ABCDEF12'],
    [{ id: 'ab' }, '', 'AB'],
  ])('%j', (order, number, label) => {
    expect(orderNumberOf(order)).toBe(number);
    expect(orderLabel(order as Order)).toBe(label);
  });
});

describe('newestFirst', () => {
  const at = (id: string, created_at?: string) => ({ id, created_at });

  it('sorts by creation time as text, newest first, missing times last, ties in list order', () => {
    const list = [at('a', '2024-01-02'), at('none'), at('b', '2024-03-01'), at('c', '2024-01-02'), at('d', '2023-12-31')];
    expect(newestFirst(list).map((o) => o.id)).toEqual(['b', 'a', 'c', 'd', 'none']);
  });

  it('leaves the list it was given alone', () => {
    const list = [at('old', '2020'), at('new', '2024')];
    newestFirst(list);
    expect(list.map((o) => o.id)).toEqual(['old', 'new']);
  });
});
