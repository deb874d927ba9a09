// What an order comes to on its detail page and in its documents: the goods
// total plus add-on purchases minus returns. The order list and the customer
// pages reckon total minus paid instead; the two rules are not the same.
import type { Order, OrderItem, PaymentStatus } from '../../core/api/types';
import { detailsList, type OrderDetails, type ReturnRecord } from './orderDetails';

export interface OrderAmounts {
  goodsTotal: number;
  paid: number;
  restockAmount: number;
  returnAmount: number;
  receivable: number;
  /** Receivable − paid; negative when more was paid. */
  unpaid: number;
  badge: PaymentStatus;
}

/** A plain numeric conversion where anything that is not a number counts as 0. */
export const toNumber = (value: unknown): number => Number(value) || 0;

type Line = Pick<OrderItem, 'id' | 'product_name' | 'unit_price'>;

/** The order line a returned item names: by line id, else by product name. */
function returnedLine(lines: readonly Line[], orderItemId: unknown, productName: unknown): Line | undefined {
  return lines.find(
    (line) =>
      (orderItemId !== undefined && orderItemId !== '' && line.id === orderItemId) ||
      (productName !== undefined && productName !== '' && line.product_name === productName),
  );
}

/** What one return record takes off the order; an item that matches no line counts 0. */
export function returnRecordValue(record: ReturnRecord, lines: readonly Line[]): number {
  let value = 0;
  for (const item of record.items ?? []) {
    const line = returnedLine(lines, item.orderItemId, item.productName);
    if (line) value += toNumber(item.quantity) * toNumber(line.unit_price);
  }
  return value;
}

/** The add-on amount of some records: price × quantity over all their items. */
export function restockValue(records: readonly { items?: readonly { price?: unknown; quantity?: unknown }[] }[]): number {
  let value = 0;
  for (const record of records) for (const item of record.items ?? []) value += toNumber(item.price) * toNumber(item.quantity);
  return value;
}

/** "paid" only once something is owed and all of it is paid; the order's stored payment status plays no part. */
export function paymentBadge(receivable: number, paid: number): PaymentStatus {
  if (receivable > 0 && paid >= receivable) return 'paid';
  return paid > 0 ? 'partial' : 'unpaid';
}

export function computeOrderAmounts(
  order: Pick<Order, 'total_amount' | 'paid_amount'>,
  lines: readonly Line[],
  doc: OrderDetails,
): OrderAmounts {
  const goodsTotal = toNumber(order.total_amount);
  const paid = toNumber(order.paid_amount);
  const restockAmount = restockValue(detailsList(doc, 'restockRecords'));
  const returnAmount = detailsList(doc, 'returnRecords').reduce((sum, r) => sum + returnRecordValue(r, lines), 0);
  const receivable = goodsTotal + restockAmount - returnAmount;
  return {
    goodsTotal,
    paid,
    restockAmount,
    returnAmount,
    receivable,
    unpaid: receivable - paid,
    badge: paymentBadge(receivable, paid),
  };
}
