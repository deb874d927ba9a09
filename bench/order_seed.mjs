// An order of the sample shop with many lines and a full details document,
// made through the stand-in's API as another client would make it.

import { ownerService } from '../e2e/browser/order-detail-client.mjs';

/**
 * `batches` delivery batches, each carrying `batchLines` of the order's lines
 * (batch k the lines from k × batchLines on, one of each); `restocks` add-on
 * records of three products; `returns` return records, each taking back one
 * of each of three lines (by line id).
 */
export async function seedLargeOrder(origin, { lines, batches = 0, batchLines = 5, restocks = 0, returns = 0 }) {
  const service = await ownerService(origin);
  const products = (await service.products()).filter((p) => p.isActive);
  const [customer] = await service.customers();
  const items = Array.from({ length: lines }, (_, i) => {
    const p = products[i % products.length];
    return { product_id: p.id, product_name: `${p.name} #${i + 1}`, quantity: 2 + (i % 5), unit_price: p.sellPrice, cost_price: p.costPrice ?? 0, subtotal: (2 + (i % 5)) * p.sellPrice };
  });
  const created = await service.call('POST', '/orders', {
    customer_id: customer.id, customer_name: customer.name, status: 'pending', payment_status: 'partial',
    total_amount: items.reduce((s, i) => s + i.subtotal, 0), paid_amount: 100, items,
  });
  const order = await service.order(created.id);
  const at = Date.now();
  const linesOfBatch = (k) => {
    const from = (k * batchLines) % Math.max(order.items.length, 1);
    return order.items.slice(from, from + batchLines);
  };
  const details = {
    deliveryBatches: Array.from({ length: batches }, (_, i) => ({
      id: String(at - i * 1000), status: ['pending', 'delivering', 'delivered'][i % 3], notes: `第${i + 1}车`, driverName: '王师傅',
      deliveryDate: null, createdAt: new Date(at - i * 3600000).toISOString(),
      items: linesOfBatch(i).map((line) => ({ productId: line.productId, productName: line.productName, quantity: 1, unit: line.unit })),
    })),
    restockRecords: Array.from({ length: restocks }, (_, i) => ({
      id: String(at - i * 2000), orderId: order.id, createdAt: at - i * 7200000,
      items: products.slice(0, 3).map((p) => ({ orderItemId: p.id, productName: p.name, quantity: 1 + (i % 3), unit: p.unit, price: p.sellPrice })),
    })),
    returnRecords: Array.from({ length: returns }, (_, i) => ({
      id: String(at - i * 3000), createdAt: at - i * 5400000, remark: i === 0 ? '破袋退回' : '', proofs: [],
      items: order.items.slice(10 + i * 3, 13 + i * 3).map((line) => ({
        orderItemId: line.id, productName: line.productName, productId: line.productId, quantity: 1, unit: line.unit,
      })),
    })),
  };
  await service.changeOrder(order.id, { details: JSON.stringify(details) });
  return { ...order, customerName: customer.name };
}
