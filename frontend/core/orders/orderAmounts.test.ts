import { describe, expect, it } from 'vitest';
import type { OrderItem } from '../api/types';
import { computeOrderAmounts, paymentBadge, returnedQuantities, returnRecordValue } from './orderAmounts';

const line = (id: string, product_name: string, unit_price: number) => ({ id, product_name, unit_price }) as OrderItem;
const LINES = [line('l1', '尿素', 115), line('l2', '复合肥', 168)];

describe('computeOrderAmounts', () => {
  it.each([
    {
      case: 'no document: the total and what was paid',
      order: { total_amount: 100, paid_amount: 40 }, doc: {},
      want: { goodsTotal: 100, paid: 40, restockAmount: 0, returnAmount: 0, receivable: 100, unpaid: 60, badge: 'partial' },
    },
    {
      case: 'an add-on of 3 at 12.5 adds 37.50 and leaves the total alone',
      order: { total_amount: 100, paid_amount: 0 },
      doc: { restockRecords: [{ items: [{ orderItemId: 'p9', productName: '喷雾器', quantity: 3, unit: '个', price: 12.5 }] }] },
      want: { goodsTotal: 100, restockAmount: 37.5, receivable: 137.5, unpaid: 137.5, badge: 'unpaid' },
    },
    {
      case: 'add-ons under the old key, over several records and items, missing values as 0',
      order: { total_amount: 0, paid_amount: 0 },
      doc: { restock_records: [{ items: [{ price: 2, quantity: 5 }, { price: '', quantity: 4 }] }, { items: [{ price: 3 }] }, {}] },
      want: { restockAmount: 10, receivable: 10 },
    },
    {
      case: 'returns by line id and by product name; an item matching no line counts 0',
      order: { total_amount: 1000, paid_amount: 1000 },
      doc: { returnRecords: [
        { items: [{ orderItemId: 'l1', quantity: 2 }, { productName: '复合肥', quantity: 1 }] },
        { items: [{ orderItemId: 'gone', productName: '不存在', quantity: 9 }] },
      ] },
      want: { returnAmount: 398, receivable: 602, unpaid: -398, badge: 'paid' },
    },
    {
      case: 'amounts that are not numbers count 0',
      order: { total_amount: 'abc', paid_amount: null }, doc: {},
      want: { goodsTotal: 0, paid: 0, receivable: 0, unpaid: 0, badge: 'unpaid' },
    },
    {
      case: 'reckoned in fen: add-ons of 0.1 and 0.2 and a return of 3 × 1.1 leave nothing owed',
      order: { total_amount: 3.3, paid_amount: 3.3 },
      doc: { restockRecords: [{ items: [{ price: 0.1, quantity: 1 }, { price: 0.2, quantity: 1 }] }],
        returnRecords: [{ items: [{ orderItemId: 'cheap', quantity: 3 }] }] },
      lines: [line('cheap', '小袋', 0.1)],
      want: { restockAmount: 0.3, returnAmount: 0.3, receivable: 3.3, unpaid: 0, badge: 'paid' },
    },
    {
      case: 'entries that cannot be read count nothing and break nothing',
      order: { total_amount: 100, paid_amount: 0 },
      doc: { restockRecords: [null, 7, { items: { a: 1 } }, { items: [null, { price: 2, quantity: 3 }] }],
        returnRecords: [{ items: [null] }, 'x', { items: [{ orderItemId: 'l1', quantity: 1 }] }] },
      want: { restockAmount: 6, returnAmount: 115, receivable: -9 },
    },
    {
      case: 'numeric text counts as its number',
      order: { total_amount: '88.5', paid_amount: '88.5' }, doc: {},
      want: { goodsTotal: 88.5, paid: 88.5, unpaid: 0, badge: 'paid' },
    },
  ])('$case', ({ order, doc, want, lines = LINES }) => {
    expect(computeOrderAmounts(order as never, lines, doc)).toMatchObject(want);
  });

  it('leaves the discount out of the receivable', () => {
    expect(computeOrderAmounts({ total_amount: 100, paid_amount: 0, discount: 10 } as never, [], {}).receivable).toBe(100);
  });
});

describe('paymentBadge', () => {
  it.each([
    [0, 0, 'unpaid'],
    [0, 5, 'partial'],
    [100, 0, 'unpaid'],
    [100, 40, 'partial'],
    [100, 100, 'paid'],
    [100, 120, 'paid'],
    [-20, 0, 'unpaid'],
    [-20, 10, 'partial'],
  ] as const)('receivable %d, paid %d: %s', (receivable, paid, badge) => {
    expect(paymentBadge(receivable, paid)).toBe(badge);
  });
});

describe('returnedQuantities', () => {
  it('counts each returned item against the line that prices it, over every record', () => {
    const records = [
      { items: [{ orderItemId: 'l1', quantity: 2 }, { productName: '复合肥', quantity: 1 }] },
      { items: [{ orderItemId: 'l1', quantity: '1' }, { orderItemId: 'gone', quantity: 9 }] },
    ];
    expect(returnedQuantities(LINES, records)).toEqual([3, 1]);
  });
});

describe('returnRecordValue', () => {
  it.each([
    ['a record without items', {}, 0],
    ['the first line in list order that matches either way prices it', { items: [{ orderItemId: 'l2', productName: '尿素', quantity: 1 }] }, 115],
    ['an empty id does not match a line without one', { items: [{ orderItemId: '', quantity: 1 }] }, 0],
    ['a quantity given as text', { items: [{ orderItemId: 'l1', quantity: '2' }] }, 230],
  ])('%s', (_case, record, value) => {
    expect(returnRecordValue(record, [...LINES, line('', '', 50)])).toBe(value);
  });
});
