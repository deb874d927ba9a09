import { beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '../../core/api/client';
import type { Order } from '../../core/api/types';
import { useAppStore } from '../../core/state/appStore';
import { withEntry } from './orderDetails';
import { LINES_NOT_LOADED, LinesNotLoaded, sendFullUpdate } from './orderWritesFull';

const initial = useAppStore.getState();
const SERVICE_DOC = '{"paperReceipts":[{"id":"other"}],"signedBy":"王"}';
const line = { id: 'l1', order_id: 'o1', product_id: 'p1', product_name: '尿素', quantity: 2, unit_price: 115, subtotal: 230 };
// A cached record has no details key at all; the service's always has one.
const cachedOrder = { id: 'o1', status: 'pending', total_amount: 230, notes: '' } as unknown as Order;
const serviceOrder = { ...cachedOrder, details: '{"deliveryBatches":[]}' } as Order;
const withLines = (order: Order) => ({ ...order, items: [line] }) as Order;
const entry = { id: 'r1', orderId: 'o1', createdAt: 1, items: [] };

let steps: string[];
beforeEach(() => {
  steps = [];
  vi.spyOn(apiClient, 'getOrder').mockImplementation(async (id) => {
    steps.push(`GET ${id}`);
    return { ...withLines(cachedOrder), details: SERVICE_DOC } as Order;
  });
  vi.spyOn(apiClient, 'updateOrder').mockImplementation(async (id, body) => {
    steps.push(`PUT ${id} ${JSON.stringify((body as { details: unknown }).details)}`);
    return {};
  });
});

const addEntry = { changeDetails: (doc: Record<string, unknown>) => withEntry(doc, 'restockRecords', entry) };

describe('sendFullUpdate', () => {
  it.each([
    {
      case: 'the store order holds the document: built on it, nothing read first',
      store: serviceOrder, loaded: withLines(cachedOrder),
      steps: ['PUT o1 "{\\"deliveryBatches\\":[],\\"restockRecords\\":[{\\"id\\":\\"r1\\",\\"orderId\\":\\"o1\\",\\"createdAt\\":1,\\"items\\":[]}]}"'],
    },
    {
      case: 'only the loaded order came from the service: built on its document',
      store: cachedOrder, loaded: withLines({ ...cachedOrder, details: null } as Order),
      steps: ['PUT o1 "{\\"restockRecords\\":[{\\"id\\":\\"r1\\",\\"orderId\\":\\"o1\\",\\"createdAt\\":1,\\"items\\":[]}]}"'],
    },
    {
      case: 'both from the cache: the service’s document is read first and kept',
      store: cachedOrder, loaded: withLines(cachedOrder),
      steps: ['GET o1', 'PUT o1 "{\\"paperReceipts\\":[{\\"id\\":\\"other\\"}],\\"signedBy\\":\\"王\\",\\"restockRecords\\":[{\\"id\\":\\"r1\\",\\"orderId\\":\\"o1\\",\\"createdAt\\":1,\\"items\\":[]}]}"'],
    },
  ])('$case', async ({ store, loaded, steps: want }) => {
    useAppStore.setState({ ...initial, orders: [store] }, true);
    const body = await sendFullUpdate('o1', loaded, addEntry);
    expect(steps).toEqual(want);
    expect(body.items).toEqual([{ id: 'l1', productId: 'p1', productName: '尿素', price: 115, quantity: 2, unit: '' }]);
    expect(useAppStore.getState().orders[0].details).toBe(body.details);
  });

  it('a notes save from cached records sends the service’s document as it is, and lists the notes', async () => {
    useAppStore.setState({ ...initial, orders: [cachedOrder] }, true);
    await sendFullUpdate('o1', withLines(cachedOrder), { overrides: { notes: '新' } });
    expect(steps).toEqual(['GET o1', `PUT o1 ${JSON.stringify(SERVICE_DOC)}`]);
    expect(useAppStore.getState().orders[0]).toMatchObject({ notes: '新', details: SERVICE_DOC });
  });

  it('refuses without the order’s lines and sends nothing', async () => {
    useAppStore.setState({ ...initial, orders: [serviceOrder] }, true);
    const refused = sendFullUpdate('o1', null, addEntry);
    await expect(refused).rejects.toBeInstanceOf(LinesNotLoaded);
    await expect(refused).rejects.toThrow(LINES_NOT_LOADED);
    expect(steps).toEqual([]);
    expect(useAppStore.getState().orders[0]).toBe(serviceOrder);
  });

  it('a refused write changes nothing in the store', async () => {
    useAppStore.setState({ ...initial, orders: [serviceOrder] }, true);
    vi.spyOn(apiClient, 'updateOrder').mockRejectedValue(new Error('请求失败 (500)'));
    await expect(sendFullUpdate('o1', withLines(cachedOrder), addEntry)).rejects.toThrow('请求失败 (500)');
    expect(useAppStore.getState().orders[0]).toBe(serviceOrder);
  });
});
