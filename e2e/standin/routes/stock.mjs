// The stock movements the service records whenever a product's stock changes,
// and their list.

import { fail } from '../http.mjs';
import { newId } from '../store.mjs';

// A rise is recorded as stock in, a fall as stock out, each with the amount
// it moved at the product's cost price.
export function recordStockMovement(store, product, before, operator, reason) {
  const from = before ?? 0;
  const after = product.stock ?? 0;
  if (from === after) return;
  const quantity = Math.abs(after - from);
  store.stockRecords.push({
    id: newId(),
    productId: product.id,
    productName: product.name,
    operationType: after > from ? 'INCREMENT' : 'DECREMENT',
    quantity,
    beforeQuantity: from,
    afterQuantity: after,
    unit: product.unit ?? '',
    unitPrice: product.costPrice ?? null,
    totalAmount: product.costPrice == null ? null : quantity * product.costPrice,
    operatedBy: operator,
    reason,
    batchNumber: '',
    supplierName: '',
    note: '',
    voucherImages: [],
    timestamp: Date.now(),
    shopId: product.shopId,
  });
}

// Newest first, as recorded.
function stockRecords(store, { shop, query }) {
  const wanted = query.get('shopId');
  if (wanted && wanted !== shop.id) fail(403, '无权查看该店铺');
  const records = store.stockRecords.filter((r) => r.shopId === shop.id);
  return [200, { records: records.slice().reverse() }];
}

export function stockRoutes(route) {
  route('GET', '/stock-records', stockRecords, { list: 'records' });
}
