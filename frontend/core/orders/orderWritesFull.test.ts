import { beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '../api/client';
import type { Order } from '../api/types';
import { useAppStore } from '../state/appStore';
import { withEntry } from './orderDetails';
import { LINES_NOT_LOADED, LinesNotLoaded, sendFullUpdate } from './orderWritesFull';

const initial = useAppStore.getState();
const line = { id: 'l1', order_id: 'o1', product_id: 'p1', product_name: '尿素', quantity: 2, unit_price: 115, subtotal: 230 };
const entry = { id: 'r1', orderId: 'o1', createdAt: 1, items: [] };

// What this client holds of the order: a cached list entry (no details key at
// all, the notes of the last pull, no phone) and the lines from the cache.
const listed = { id: 'o1', status: 'pending', total_amount: 230, paid_amount: 0, notes: '旧备注' } as unknown as Order;
const loaded = { ...listed, items: [line] } as Order;
// The order as the service holds it now: another till wrote notes and a receipt.
const onService = {
  ...listed,
  notes: '新备注',
  customerPhone: '13900000011',
  deliveryDate: '2026-03-15',
  details: '{"paperReceipts":[{"id":"other"}],"signedBy":"王"}',
  items: [line],
} as unknown as Order;

let sent: Record<string, unknown>[];
let steps: string[];
beforeEach(() => {
  sent = [];
  steps = [];
  vi.spyOn(apiClient, 'getOrder').mockImplementation(async (id) => {
    steps.push(`GET ${id}`);
    return structuredClone(onService);
  });
  vi.spyOn(apiClient, 'updateOrder').mockImplementation(async (id, body) => {
    steps.push(`PUT ${id}`);
    sent.push(body as Record<string, unknown>);
    return {};
  });
  useAppStore.setState({ ...initial, orders: [listed] }, true);
});

describe('sendFullUpdate', () => {
  it.each([
    { case: 'from cached records', held: listed },
    { case: 'over a listed order that holds an older document', held: { ...listed, details: '{"signedBy":"旧"}' } as Order },
  ])('builds the body on the service’s record read first, $case', async ({ held }) => {
    useAppStore.setState({ orders: [held] });
    await sendFullUpdate('o1', loaded, { changeDetails: (doc) => withEntry(doc, 'restockRecords', entry) });
    expect(steps).toEqual(['GET o1', 'PUT o1']);
    expect(sent[0]).toMatchObject({
      notes: '新备注',
      customerPhone: '13900000011',
      deliveryDate: '2026-03-15',
      items: [{ id: 'l1', productId: 'p1', productName: '尿素', price: 115, quantity: 2, unit: '' }],
    });
    expect(JSON.parse(sent[0].details as string)).toEqual({ paperReceipts: [{ id: 'other' }], signedBy: '王', restockRecords: [entry] });
  });

  it('sends the override, and the listed order takes the record as written', async () => {
    const { body, written } = await sendFullUpdate('o1', loaded, { overrides: { notes: '改过' } });
    expect(body).toMatchObject({ notes: '改过', details: onService.details, customerPhone: '13900000011' });
    expect(written).toMatchObject({ notes: '改过', details: onService.details, items: [line] });
    const [after] = useAppStore.getState().orders;
    expect(after).toMatchObject({ notes: '改过', details: onService.details, customerPhone: '13900000011' });
    expect(after.items).toBeUndefined();
  });

  it('refuses without the page’s lines and sends nothing', async () => {
    const refused = sendFullUpdate('o1', null, { overrides: { notes: 'x' } });
    await expect(refused).rejects.toBeInstanceOf(LinesNotLoaded);
    await expect(refused).rejects.toThrow(LINES_NOT_LOADED);
    expect(steps).toEqual([]);
    expect(useAppStore.getState().orders[0]).toBe(listed);
  });

  it.each([
    ['the read', 'getOrder', ['refused o1']],
    ['the write', 'updateOrder', ['GET o1', 'refused o1']],
  ] as const)('a failure of %s sends nothing more and changes nothing in the store', async (_case, call, want) => {
    vi.spyOn(apiClient, call).mockImplementation(async (id: string) => {
      steps.push(`refused ${id}`);
      throw new Error('请求失败 (500)');
    });
    await expect(sendFullUpdate('o1', loaded, { overrides: { notes: 'x' } })).rejects.toThrow('请求失败 (500)');
    expect(steps).toEqual(want);
    expect(useAppStore.getState().orders[0]).toBe(listed);
  });
});
