// What the billing form holds, and the figures worked out from it.

import type { PaymentStatus } from '../../core/api/types';
import { cartTotal, paidAmountOf, type CartLine } from './cart';
import { paymentStatusFor } from './paymentRule';

export interface OrderFormValues {
  customerId: string;
  cart: CartLine[];
  notes: string;
  /** The paid amount field's text, as typed. */
  paidText: string;
  /** "YYYY-MM-DD" from the date field, or empty. */
  expectedDate: string;
}

export interface OrderAmounts {
  total: number;
  paid: number;
  paymentStatus: PaymentStatus;
}

export function orderAmounts(form: Pick<OrderFormValues, 'cart' | 'paidText'>): OrderAmounts {
  const total = cartTotal(form.cart);
  const paid = paidAmountOf(form.paidText);
  return { total, paid, paymentStatus: paymentStatusFor(total, paid) };
}
