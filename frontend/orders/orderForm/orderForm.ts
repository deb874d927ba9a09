// What the billing form holds, the figures worked out from it, and what keeps
// it from being saved.

import type { PaymentStatus } from '../../core/api/types';
import { fromFen, roundMoney } from '../../core/format/money';
import { cartTotalFen, paidAmountOf, type CartLine } from './cart';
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
  /** The cart's total, exact to the fen. */
  total: number;
  /** The paid amount, rounded to the fen. */
  paid: number;
  paymentStatus: PaymentStatus;
}

export function orderAmounts(form: Pick<OrderFormValues, 'cart' | 'paidText'>): OrderAmounts {
  const total = fromFen(cartTotalFen(form.cart));
  const paid = roundMoney(paidAmountOf(form.paidText));
  return { total, paid, paymentStatus: paymentStatusFor(total, paid) };
}

/** Why the form cannot be saved as it stands, as the "info" toast says it; null when it can. */
export function formProblem(form: Pick<OrderFormValues, 'customerId' | 'cart' | 'paidText'>): string | null {
  if (!form.customerId) return '请选择客户';
  if (form.cart.length === 0) return '请添加商品';
  const negative = form.cart.find((line) => line.unitPrice < 0);
  if (negative) return `单价不能小于 0：${negative.productName}`;
  if (paidAmountOf(form.paidText) < 0) return '实收金额不能小于 0';
  return null;
}
