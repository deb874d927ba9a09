// The edited order on its way back: the camelCase body of PUT /orders/{id} as
// the billing form builds it, and the list entry that follows the answer.

import { mapOrderStatus } from '../../core/api/status';
import type { Customer, Order } from '../../core/api/types';
import { randomUuid } from '../../core/api/uuid';
import type { OrderUpdateBody, OrderUpdateLine } from '../../core/orders/orderUpdateBody';
import type { CartLine } from './cart';
import { orderAmounts, type OrderFormValues } from './orderForm';

const ORDER_DATE_LENGTH = 50;

const firstGiven = (...values: unknown[]) => values.find((v) => v !== undefined && v !== null && v !== '');
const finiteOr0 = (value: number) => (Number.isFinite(value) ? value : 0);

/** The order's own date: milliseconds become ISO text, text stays, and an order without one takes the current time. */
function orderDateOf(order: Order, now: Date): string {
  const raw = firstGiven(order.orderDate, order.order_date, order.created_at);
  let text: string;
  if (typeof raw === 'number') text = (Number.isFinite(raw) ? new Date(raw) : now).toISOString();
  else if (raw !== undefined) text = String(raw);
  else text = now.toISOString();
  return text.slice(0, ORDER_DATE_LENGTH);
}

function detailsText(details: unknown): string | null {
  if (typeof details === 'string') return details;
  if (details && typeof details === 'object') return JSON.stringify(details);
  return null;
}

const updateLine = (newId: () => string) => (line: CartLine): OrderUpdateLine => ({
  // A line added in this form is new to the service; the lines loaded from the order keep their ids.
  id: line.id || newId(),
  productId: line.productId,
  productName: line.productName,
  unit: line.unit ?? '',
  quantity: finiteOr0(line.quantity),
  price: finiteOr0(line.unitPrice),
});

export function buildEditBody(
  edited: Order,
  form: OrderFormValues,
  customer: Customer | undefined,
  { newId = randomUuid, now = new Date() }: { newId?: () => string; now?: Date } = {},
): OrderUpdateBody {
  const { total, paid, paymentStatus } = orderAmounts(form);
  return {
    id: edited.id,
    orderNumber: String(firstGiven(edited.order_number, edited.orderNumber, edited.id)),
    customerId: form.customerId,
    customerName: customer?.name || edited.customer_name || '',
    totalAmount: total,
    paidAmount: paid,
    paymentStatus: paymentStatus.toUpperCase(),
    status: String(edited.status || 'pending').toUpperCase(),
    notes: form.notes,
    deliveryDate: form.expectedDate || null,
    orderDate: orderDateOf(edited, now),
    shopId: (firstGiven(edited.shop_id, edited.shopId) as string | undefined) ?? null,
    details: detailsText(edited.details),
    items: form.cart.map(updateLine(newId)),
  };
}

/**
 * The list entry of the order after the service took the edit: the old entry
 * with the answer's keys over it, then what the form decided. A status the
 * answer carries is read the way the service's statuses always are, so that
 * the list keeps its lower-case values.
 */
export function editedEntry(listed: Order, answer: unknown, form: OrderFormValues, customer: Customer | undefined): Order {
  const reply = answer && typeof answer === 'object' && !Array.isArray(answer) ? (answer as Partial<Order>) : {};
  const { paid, total, paymentStatus } = orderAmounts(form);
  return {
    ...listed,
    ...reply,
    id: listed.id,
    status: typeof reply.status === 'string' ? mapOrderStatus(reply.status) : listed.status,
    customer_id: form.customerId,
    customer_name: customer?.name || listed.customer_name || '',
    total_amount: total,
    paid_amount: paid,
    payment_status: paymentStatus,
    notes: form.notes,
    delivery_date: form.expectedDate || null,
  };
}
