// The billing form's fields as an order fills them, and the rule by which an
// edit keeps what the service holds for every field the user left alone.

import type { Order } from '../../core/api/types';
import { roundMoney } from '../../core/format/money';
import { deliveryDateOf } from '../../core/format/orders';
import type { OrderFormValues } from './orderForm';

export type FilledFields = Pick<OrderFormValues, 'customerId' | 'notes' | 'paidText' | 'expectedDate'>;

const FIELDS = ['customerId', 'notes', 'paidText', 'expectedDate'] as const;

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** The date field takes "YYYY-MM-DD" only; a stored time of day is dropped. */
function dateOnly(value: string): string {
  const match = /^\d{4}-\d{2}-\d{2}/.exec(value);
  return match ? match[0] : '';
}

/** What the fields show for an order: its customer, notes, paid amount (empty when 0) and expected date. */
export function filledFields(order: Order): FilledFields {
  const paid = roundMoney(order.paid_amount);
  return {
    customerId: text(order.customer_id),
    notes: text(order.notes),
    paidText: paid !== 0 ? String(paid) : '',
    expectedDate: dateOnly(deliveryDateOf(order)),
  };
}

/**
 * The form as it is saved: a field that still holds what it was filled with
 * takes the value of `current`, the order as the service holds it now, so
 * that an older copy (a cached list entry, or a change made meanwhile by
 * another till) never goes back over it; a field the user changed keeps the
 * user's value.
 */
export function withCurrentFields(form: OrderFormValues, filled: FilledFields, current: FilledFields): OrderFormValues {
  const saved = { ...form };
  for (const key of FIELDS) if (form[key] === filled[key]) saved[key] = current[key];
  return saved;
}
