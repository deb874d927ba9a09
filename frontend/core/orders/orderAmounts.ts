// What an order comes to on its detail page and in its documents: the goods
// total plus add-on purchases minus returns. The order list and the customer
// pages reckon total minus paid instead; the two rules are not the same.
// Everything is added up and compared in fen; the figures come back in yuan.
import type { Order, OrderItem, PaymentStatus } from '../api/types';
import { fromFen, lineFen, toFen } from '../format/money';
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

/**
 * How much of each line the records have returned already, line by line in
 * the lines' order; an item counts against the line the amount rule prices it by.
 */
export function returnedQuantities(lines: readonly Line[], records: readonly ReturnRecord[]): number[] {
  const returned = lines.map(() => 0);
  for (const record of records) {
    for (const item of record.items ?? []) {
      const line = returnedLine(lines, item.orderItemId, item.productName);
      if (line) returned[lines.indexOf(line)] += toNumber(item.quantity);
    }
  }
  return returned;
}

function returnFen(record: ReturnRecord, lines: readonly Line[]): number {
  let fen = 0;
  for (const item of record.items ?? []) {
    const line = returnedLine(lines, item.orderItemId, item.productName);
    if (line) fen += lineFen(item.quantity, line.unit_price);
  }
  return fen;
}

/** What one return record takes off the order; an item that matches no line counts 0. */
export const returnRecordValue = (record: ReturnRecord, lines: readonly Line[]): number => fromFen(returnFen(record, lines));

type PricedRecord = { items?: readonly { price?: unknown; quantity?: unknown }[] };

function restockFen(records: readonly PricedRecord[]): number {
  let fen = 0;
  for (const record of records) for (const item of record.items ?? []) fen += lineFen(item.quantity, item.price);
  return fen;
}

/** The add-on amount of some records: price × quantity over all their items. */
export const restockValue = (records: readonly PricedRecord[]): number => fromFen(restockFen(records));

/** "paid" only once something is owed and all of it is paid; the order's stored payment status plays no part. */
export function paymentBadge(receivable: number, paid: number): PaymentStatus {
  const owedFen = toFen(receivable);
  const paidFen = toFen(paid);
  if (owedFen > 0 && paidFen >= owedFen) return 'paid';
  return paidFen > 0 ? 'partial' : 'unpaid';
}

export function computeOrderAmounts(
  order: Pick<Order, 'total_amount' | 'paid_amount'>,
  lines: readonly Line[],
  doc: OrderDetails,
): OrderAmounts {
  const goodsFen = toFen(order.total_amount);
  const paidFen = toFen(order.paid_amount);
  const restock = restockFen(detailsList(doc, 'restockRecords'));
  const returned = detailsList(doc, 'returnRecords').reduce((sum, r) => sum + returnFen(r, lines), 0);
  const receivableFen = goodsFen + restock - returned;
  const receivable = fromFen(receivableFen);
  const paid = fromFen(paidFen);
  return {
    goodsTotal: fromFen(goodsFen),
    paid,
    restockAmount: fromFen(restock),
    returnAmount: fromFen(returned),
    receivable,
    unpaid: fromFen(receivableFen - paidFen),
    badge: paymentBadge(receivable, paid),
  };
}
