import { describe, expect, it } from 'vitest';
import { detailsList, entryText, heldDetails, holdsDocument, parseOrderDetails, withEntry, type DeliveryBatch } from './orderDetails';

const batch = (id: string): DeliveryBatch => ({ id, status: 'pending', items: [] });
const EMPTY_LISTS = { deliveryBatches: [], restockRecords: [], returnRecords: [], paperReceipts: [] };
const lists = (doc: Record<string, unknown>) => ({
  deliveryBatches: detailsList(doc, 'deliveryBatches'),
  restockRecords: detailsList(doc, 'restockRecords'),
  returnRecords: detailsList(doc, 'returnRecords'),
  paperReceipts: detailsList(doc, 'paperReceipts'),
});

describe('parseOrderDetails', () => {
  const object = { deliveryBatches: [batch('b1')], returnRecords: [{ id: 'r1' }], signedBy: '王建国' };
  it.each([
    ['JSON text of an object', JSON.stringify(object), object],
    ['the object itself, unchanged', object, object],
    ['invalid JSON', '{"deliveryBatches": [', {}],
    ['the JSON text of null', 'null', {}],
    ['the JSON text of a list', '[{"id":"b1"}]', {}],
    ['the JSON text of a number', '42', {}],
    ['empty text', '', {}],
    ['null', null, {}],
    ['nothing', undefined, {}],
    ['a list', [batch('b1')], {}],
    ['a number', 7, {}],
  ])('%s', (_case, value, doc) => {
    expect(parseOrderDetails(value)).toEqual(doc);
  });

  it('hands back the very object it was given', () => {
    expect(parseOrderDetails(object)).toBe(object);
  });
});

describe('the lists of a document', () => {
  it.each([
    ['a document without lists', {}, EMPTY_LISTS],
    ['camelCase keys', { deliveryBatches: [batch('b1')], paperReceipts: [{ id: 'p' }] },
      { ...EMPTY_LISTS, deliveryBatches: [batch('b1')], paperReceipts: [{ id: 'p' }] }],
    ['snake_case keys only', { delivery_batches: [batch('old')], restock_records: [{ id: 'r' }],
      return_records: [{ id: 'x' }], paper_receipts: [{ id: 'p' }] },
      { deliveryBatches: [batch('old')], restockRecords: [{ id: 'r' }], returnRecords: [{ id: 'x' }], paperReceipts: [{ id: 'p' }] }],
    ['camelCase wins over snake_case', { deliveryBatches: [batch('new')], delivery_batches: [batch('old')] },
      { ...EMPTY_LISTS, deliveryBatches: [batch('new')] }],
    ['an empty camelCase list is a value', { deliveryBatches: [], delivery_batches: [batch('old')] }, EMPTY_LISTS],
    ['a null camelCase list counts as absent', { deliveryBatches: null, delivery_batches: [batch('old')] },
      { ...EMPTY_LISTS, deliveryBatches: [batch('old')] }],
    ['a value that is not a list reads as empty', { deliveryBatches: 'none', returnRecords: { id: 'r' } }, EMPTY_LISTS],
  ])('%s', (_case, doc, want) => {
    expect(lists(doc)).toEqual(want);
  });
});

describe('entries another client wrote in a form this one cannot read', () => {
  const unreadable = [null, 5, 'text', [1], { id: 'objectItems', items: { a: 1 } }, { id: 'textItems', items: 'x' }];
  const doc = {
    deliveryBatches: [...unreadable, { id: 'b1', items: [null, { productId: 'p1', quantity: 2 }, 3] }, { id: 'b2' }],
    returnRecords: [{ items: [null] }],
  };

  it('are left out of the list, and items that are not objects out of their entry', () => {
    expect(detailsList(doc, 'deliveryBatches')).toEqual([{ id: 'b1', items: [{ productId: 'p1', quantity: 2 }] }, { id: 'b2' }]);
    expect(detailsList(doc, 'returnRecords')).toEqual([{ items: [] }]);
  });

  it('go back unchanged when an entry is added', () => {
    const written = withEntry(doc, 'deliveryBatches', batch('new'));
    expect(written.deliveryBatches).toEqual([...doc.deliveryBatches, batch('new')]);
    expect(written.returnRecords).toBe(doc.returnRecords);
  });

  it.each([
    ['text', '尿素', '尿素'],
    ['a number', 12, '12'],
    ['an object', { a: 1 }, ''],
    ['a list', ['a'], ''],
    ['null', null, ''],
  ])('a text field holding %s shows as %j', (_case, value, shown) => {
    expect(entryText(value)).toBe(shown);
  });
});

describe('withEntry', () => {
  it.each([
    ['an empty document: only the new entry', {}, { deliveryBatches: [batch('new')] }],
    ['old entries first, then the new one', { deliveryBatches: [batch('a')] }, { deliveryBatches: [batch('a'), batch('new')] }],
    ['old entries under the snake_case key: written under camelCase, the old key left as it was',
      { delivery_batches: [batch('a')] }, { delivery_batches: [batch('a')], deliveryBatches: [batch('a'), batch('new')] }],
    ['keys it does not know survive', { signedBy: '王建国', custom: { deep: [1, 2] }, returnRecords: [{ id: 'r' }] },
      { signedBy: '王建国', custom: { deep: [1, 2] }, returnRecords: [{ id: 'r' }], deliveryBatches: [batch('new')] }],
  ])('%s', (_case, doc, want) => {
    const before = JSON.stringify(doc);
    expect(withEntry(doc, 'deliveryBatches', batch('new'))).toEqual(want);
    expect(JSON.stringify(doc)).toBe(before);
  });

  it('writes add-on purchases kept under restock_records as restockRecords with the old and the new', () => {
    const old = { id: '1', orderId: 'o', createdAt: 1, items: [] };
    const added = { id: '2', orderId: 'o', createdAt: 2, items: [] };
    expect(withEntry({ restock_records: [old] }, 'restockRecords', added)).toEqual({
      restock_records: [old],
      restockRecords: [old, added],
    });
  });
});

describe('which document the page holds', () => {
  const cached = {} as { details?: undefined }; // a cache row: no details key at all
  it.each([
    ['the store order’s document first', { details: '{"a":1}' }, { details: '{"b":2}' }, '{"a":1}', true],
    ['the loaded order’s when the store order has none', { details: null }, { details: '{"b":2}' }, '{"b":2}', true],
    ['the service said there is none', { details: null }, cached, null, true],
    ['both from the cache: none held', cached, cached, null, false],
    ['the store order from the cache, no loaded order', cached, null, null, false],
    ['the store order from the cache, the loaded one from the service', cached, { details: null }, null, true],
  ])('%s', (_case, store, loaded, held, holds) => {
    expect(heldDetails(store, loaded)).toBe(held);
    expect(holdsDocument(store, loaded)).toBe(holds);
  });
});
