// A return is checked against the returns the service's document holds when
// it is written, not only against those the page showed.
import { describe, expect, it } from 'vitest';
import type { OrderItem } from '../../core/api/types';
import { detailsList } from '../../core/orders/orderDetails';
import { WriteRefused } from '../../core/orders/orderWritesFull';
import { recordReturn, returnableQuantities } from './ReturnDialog';

const LINES = [
  { id: 'l1', product_name: '尿素', unit: '袋', quantity: 10, unit_price: 115 },
  { id: 'l2', product_name: '复合肥', unit: '袋', quantity: 2, unit_price: 168 },
] as OrderItem[];
const [urea, compound] = LINES;
const record = { id: 'new', createdAt: 1, items: [] };
const returnOf = (items: unknown[]) => ({ items });

describe('returnableQuantities', () => {
  it.each([
    ['no returns', [], [10, 2]],
    ['returns by line id and by name, over several records', [returnOf([{ orderItemId: 'l1', quantity: 3 }]),
      returnOf([{ productName: '尿素', quantity: '2' }, { orderItemId: 'l2', quantity: 5 }])], [5, 0]],
    ['entries that cannot be read take nothing back', [null, returnOf([null]), { items: { a: 1 } }], [10, 2]],
  ])('%s', (_case, records, want) => {
    expect(returnableQuantities(LINES, detailsList({ returnRecords: records }, 'returnRecords'))).toEqual(want);
  });
});

describe('recordReturn', () => {
  it('adds the record after the document’s returns when every line has enough left', () => {
    const doc = { returnRecords: [returnOf([{ orderItemId: 'l1', quantity: 4 }])], signedBy: '王' };
    const next = recordReturn(doc, [{ line: urea, quantity: 6 }, { line: compound, quantity: 2 }], LINES, record);
    expect(next).toEqual({ ...doc, returnRecords: [...doc.returnRecords, record] });
  });

  it.each([
    ['returns the page never saw', { returnRecords: [returnOf([{ orderItemId: 'l1', quantity: 10 }])] }, urea, 1,
      '退货数量超过可退数量：尿素 还可退 0袋'],
    ['returns under the old key', { return_records: [returnOf([{ productName: '复合肥', quantity: 1 }])] }, compound, 2,
      '退货数量超过可退数量：复合肥 还可退 1袋'],
    ['more than was bought', {}, compound, 3, '退货数量超过可退数量：复合肥 还可退 2袋'],
  ])('refuses a line past what is left: %s', (_case, doc, line, quantity, message) => {
    const write = () => recordReturn(doc, [{ line, quantity }], LINES, record);
    expect(write).toThrow(WriteRefused);
    expect(write).toThrow(message);
  });
});
