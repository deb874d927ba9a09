import { describe, expect, it } from 'vitest';
import { clampQuantity, lineAllowance, lineAllowances, offeredQuantity } from './batchQuantities';
import type { BatchItem, DeliveryBatch } from '../../core/orders/orderDetails';

const LINE = { id: 'l1', product_id: 'p1', quantity: 10 };
const batchOf = (...items: BatchItem[]): DeliveryBatch => ({ items });

describe('remaining quantity of a line', () => {
  it.each([
    ['no batches', [], 10],
    ['batches of 4 and 3 leave 3', [batchOf({ productId: 'p1', quantity: 4 }), batchOf({ productId: 'p1', quantity: 3 })], 3],
    ['batches of 10 or more leave none', [batchOf({ productId: 'p1', quantity: 6 }), batchOf({ productId: 'p1', quantity: 7 })], 0],
    ['an item naming the line by its id counts', [batchOf({ orderItemId: 'l1', quantity: 4 })], 6],
    ['only the first matching item of a batch counts', [batchOf({ productId: 'p1', quantity: 2 }, { productId: 'p1', quantity: 5 })], 8],
    ['an item for the line before one for its product counts', [batchOf({ orderItemId: 'l1', quantity: 2 }, { productId: 'p1', quantity: 5 })], 8],
    ['an item for the product before one for the line counts', [batchOf({ productId: 'p1', quantity: 5 }, { orderItemId: 'l1', quantity: 2 })], 5],
    ['items of other products count nothing', [batchOf({ productId: 'p2', quantity: 9 })], 10],
    ['items under other keys are not counted', [{ batchItems: [{ productId: 'p1', quantity: 9 }] }], 10],
    ['a batch without items adds nothing', [{}], 10],
    ['a quantity that is not a number counts 0', [batchOf({ productId: 'p1', quantity: 'x' })], 10],
  ])('%s', (_case, batches, remaining) => {
    expect(lineAllowance(LINE, batches as DeliveryBatch[]).remaining).toBe(remaining);
  });

  it('reckons every line of an order against the same batches', () => {
    const lines = [LINE, { id: 'l2', product_id: 'p2', quantity: 4 }, { id: 'l3', product_id: 'p1', quantity: 3 }];
    const batches = [batchOf({ productId: 'p1', quantity: 2 }, { orderItemId: 'l2', quantity: 1 }), batchOf({ orderItemId: 'l3', quantity: 3 })];
    expect(lineAllowances(lines, batches).map((a) => [a.ordered, a.allocated, a.remaining])).toEqual([[10, 2, 8], [4, 1, 3], [3, 5, 0]]);
  });

  it.each([
    [{ quantity: 10 }, [], 10],
    [{ quantity: 'x' }, [], 0],
    // Returns written by another client can leave more allocated than ordered.
    [{ quantity: 10 }, [batchOf({ productId: 'p1', quantity: -5 })], 10],
  ])('offers min(ordered, remaining): %j', (line, batches, offered) => {
    expect(offeredQuantity(lineAllowance({ ...LINE, ...line } as never, batches as DeliveryBatch[]))).toBe(offered);
  });
});

describe('clampQuantity', () => {
  it.each([
    ['2.7', 3, 2],
    ['5', 3, 3],
    ['', 3, 0],
    ['abc', 3, 0],
    ['-2', 3, 0],
    ['3', 3, 3],
    ['0', 3, 0],
    ['2', 0, 0],
  ])('typed %j with %d remaining gives %d', (typed, remaining, value) => {
    expect(clampQuantity(typed, remaining)).toBe(value);
  });
});
