// The details document is written by other clients too: whatever JSON value
// stands in an entry's fields, the lists draw without throwing.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { OrderItem } from '../../core/api/types';
import { BatchList } from './BatchList';
import { ReceiptList, RestockList, ReturnList } from './EntryLists';
import { detailsList } from '../../core/orders/orderDetails';

vi.mock('../../core/api/images', () => ({ getImageUrl: (key: unknown) => (typeof key === 'string' && key ? `img:${key}` : '') }));

afterEach(cleanup);

const odd = { id: { x: 1 }, createdAt: { at: 1 }, notes: { a: 1 }, remark: ['x'], description: { d: 1 }, status: 7 };
const oddItem = { productName: { n: 1 }, unit: ['袋'], quantity: 'many', price: {}, orderItemId: 3, productId: null };
const doc = {
  deliveryBatches: [null, { ...odd, items: [oddItem, null], proofImages: 'abc', deliveryDate: { d: 1 } }],
  restockRecords: [{ ...odd, items: [oddItem] }, { items: 'x' }],
  returnRecords: [{ ...odd, items: [null, oddItem], proofs: [null, 5, { photoUrl: {}, note: {} }, 'images/p.png'] }, 7],
  paperReceipts: [{ ...odd, photoUri: {}, photo_url: 'images/r.png', uploadDate: [] }, 'x'],
};
const lines = [{ id: '3', product_name: '尿素', unit_price: 115, quantity: 5 }] as unknown as OrderItem[];

describe('lists of a document another client wrote oddly', () => {
  it('draw the entries they can and text fields of another kind as nothing', () => {
    render(
      <>
        <BatchList batches={detailsList(doc, 'deliveryBatches')} products={[]} expanded={0} onToggle={() => undefined}
          onOpenBatch={() => undefined} onNewBatch={() => undefined} />
        <ReceiptList receipts={detailsList(doc, 'paperReceipts')} />
        <RestockList records={detailsList(doc, 'restockRecords')} products={[]} open onToggle={() => undefined} />
        <ReturnList records={detailsList(doc, 'returnRecords')} lines={lines} products={[]} />
      </>,
    );
    expect(screen.getByText('配送批次 (1)')).toBeTruthy();
    expect(screen.getByText('批次 #1')).toBeTruthy();
    expect(screen.getByText('商品')).toBeTruthy();
    expect(screen.getByText('加购记录 (1)')).toBeTruthy();
    expect(screen.getByText('退货记录 (1)')).toBeTruthy();
    expect(screen.getByText('未知商品')).toBeTruthy();
    expect(screen.getByText('退货凭证 (4)')).toBeTruthy();
    fireEvent.click(screen.getByText('纸质票据 (1)'));
    expect(screen.getByAltText('票据 1').getAttribute('src')).toBe('img:images/r.png');
    expect(document.body.textContent).not.toContain('[object Object]');
  });
});
