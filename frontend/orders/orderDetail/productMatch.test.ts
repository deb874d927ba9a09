import { describe, expect, it } from 'vitest';
import type { Product } from '../../core/api/types';
import { productByAny, productByStages } from './productMatch';

// Two products share an id and two a name: the first in list order is the one found.
const PRODUCTS = [
  { id: 'p1', name: '复合肥 50kg' },
  { id: 'p2', name: '尿素' },
  { id: 'p1', name: '尿素' },
  { id: 'p3', name: '玉米种子 郑单958' },
  { id: 'p4', name: '复合肥' },
] as Product[];
const place = (found: Product | undefined) => (found ? PRODUCTS.indexOf(found) : null);

describe('productByStages', () => {
  it.each([
    ['by id, the first of that id', 'p1', '尿素', 0],
    ['an id before a name', 'p3', '尿素', 3],
    ['an unknown id falls back to the equal name', 'p9', '尿素', 1],
    ['no id: the equal name', undefined, '复合肥', 4],
    ['then a name the product contains', undefined, '郑单958', 3],
    ['or one that contains the product name', undefined, '尿素 46%', 1],
    ['nothing that matches', 'p9', '农药', null],
    ['no id and no name', undefined, undefined, null],
  ])('%s', (_case, id, name, found) => {
    expect(place(productByStages(PRODUCTS, id, name))).toBe(found);
  });
});

describe('productByAny', () => {
  it.each([
    ['the first product that any id names', [undefined, 'p3', 'p2'], undefined, false, 1],
    ['the name may come before the ids', ['p4'], '尿素', false, 1],
    ['an id may come before the name', ['p1'], '复合肥', false, 0],
    ['a contained name found before the exact matches', ['p4'], '复合肥', true, 0],
    ['a contained name alone', [], '郑单', true, 3],
    ['contained names only when asked', [], '郑单', false, null],
    ['an empty name matches nothing', [''], '', true, null],
  ])('%s', (_case, ids, name, contains, found) => {
    expect(place(productByAny(PRODUCTS, ids, name, { contains }))).toBe(found);
  });

  it('answers from the new list once the store holds another', () => {
    expect(place(productByAny(PRODUCTS, ['p3'], undefined))).toBe(3);
    const moved = [PRODUCTS[3], ...PRODUCTS.slice(0, 3)];
    expect(productByAny(moved, ['p3'], undefined)).toBe(PRODUCTS[3]);
    expect(productByAny(moved, ['p4'], undefined)).toBeUndefined();
  });
});
