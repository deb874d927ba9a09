import { describe, expect, it } from 'vitest';
import type { StockRecord } from '../core/api/types';
import { formatDate } from '../core/format/dates';
import { hasDetails, newestMovementsFirst, opTypeOf, shownMovements, timestampMs, vouchersOf } from './movements';

const record = (id: string, fields: Partial<StockRecord> = {}) =>
  ({ id, product_id: 'p', product_name: '尿素', operation_type: 'INCREMENT', quantity: 1, before_quantity: 0,
    after_quantity: 1, unit: '袋', operated_by: '张店长', reason: '', batch_number: '', supplier_name: '', note: '',
    voucher_images: [], timestamp: 0, shop_id: 's', ...fields }) as StockRecord;

describe('the timestamp rule', () => {
  const moment = new Date(2026, 0, 15, 9, 30).getTime();
  it.each([
    ['milliseconds', moment, moment],
    ['seconds', moment / 1000, moment],
    ['seconds as text', String(moment / 1000), moment],
    ['milliseconds as text', String(moment), moment],
    ['exactly 10^12 counts as seconds', 1e12, 1e15],
    ['just above 10^12 is milliseconds', 1e12 + 1, 1e12 + 1],
    ['an ISO date as text', new Date(moment).toISOString(), moment],
    ['text that names no time', 'gestern', NaN],
    ['empty text', '', NaN],
  ])('%s', (_case, timestamp, ms) => {
    expect(timestampMs(timestamp)).toBe(ms);
  });

  it('shows a moment stamped in seconds and in milliseconds as the same minute', () => {
    expect(formatDate(timestampMs(moment / 1000), 'YYYY-MM-DD HH:mm')).toBe('2026-01-15 09:30');
    expect(formatDate(timestampMs(moment), 'YYYY-MM-DD HH:mm')).toBe('2026-01-15 09:30');
  });
});

describe('newestMovementsFirst', () => {
  it('sorts by the raw numbers, so seconds come after every millisecond value; ties keep their order', () => {
    const list = [
      record('seconds-late', { timestamp: 1_900_000_000 }),
      record('ms-old', { timestamp: 1_600_000_000_000 }),
      record('no-time', { timestamp: 'unbekannt' }),
      record('ms-new', { timestamp: 1_700_000_000_000 }),
      record('tie-a', { timestamp: 1_650_000_000_000 }),
      record('text', { timestamp: '2023-09-01T00:00:00.000Z' }),
      record('tie-b', { timestamp: 1_650_000_000_000 }),
      record('seconds-early', { timestamp: '1800000000' }),
    ];
    expect(newestMovementsFirst(list).map((r) => r.id)).toEqual([
      'ms-new', 'text', 'tie-a', 'tie-b', 'ms-old', 'seconds-late', 'seconds-early', 'no-time',
    ]);
  });
});

describe('opTypeOf', () => {
  it.each([
    ['INCREMENT', '入库', true],
    ['DECREMENT', '出库', false],
    ['ADJUSTMENT', '调整', true],
    ['INVENTORY', '盘点', true],
    ['TRANSFER', '调整', true],
    ['increment', '调整', true],
    ['constructor', '调整', true],
  ])('%s is shown as %s, incoming: %s', (type, label, isIn) => {
    expect(opTypeOf(type)).toMatchObject({ label, isIn });
  });
});

describe('shownMovements', () => {
  const list = [
    record('in', { product_name: '复合肥', reason: '进货', operated_by: '张店长' }),
    record('out', { operation_type: 'DECREMENT', product_name: '尿素', reason: '销售出库', operated_by: '李会计' }),
    record('count', { operation_type: 'INVENTORY', product_name: '蛋鸡饲料', reason: '', operated_by: '张店长' }),
  ];
  it.each([
    ['everything', '', 'all', ['in', 'out', 'count']],
    ['by product name', '尿素', 'all', ['out']],
    ['by reason', '进货', 'all', ['in']],
    ['by operator', '张店长', 'all', ['in', 'count']],
    ['stock in only', '', 'INCREMENT', ['in']],
    ['stock out only', '', 'DECREMENT', ['out']],
    ['search and chip together', '张店长', 'DECREMENT', []],
    ['case-sensitive', 'abc', 'all', []],
  ])('%s', (_case, query, type, ids) => {
    expect(shownMovements(list, query, type).map((r) => r.id)).toEqual(ids);
  });
});

describe('vouchers and details', () => {
  it.each([
    ['no vouchers, no batch', {}, [], false],
    ['a batch number only', { batch_number: 'B1' }, [], true],
    ['vouchers', { voucher_images: ['a.png', 'b.png'] }, ['a.png', 'b.png'], true],
    ['empty keys are no vouchers', { voucher_images: ['', 'b.png'] }, ['b.png'], true],
    ['a service value that is no list', { voucher_images: 'a.png' as unknown as string[] }, [], false],
  ])('%s', (_case, fields, vouchers, details) => {
    expect(vouchersOf(record('r', fields))).toEqual(vouchers);
    expect(hasDetails(record('r', fields))).toBe(details);
  });
});
