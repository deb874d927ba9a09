// The body of POST /orders: snake_case keys, lower-case statuses.

import type { Customer, PaymentStatus } from '../../core/api/types';
import { roundMoney } from '../../core/format/money';
import type { CartLine } from './cart';
import { orderAmounts, type OrderFormValues } from './orderForm';

export interface OrderCreateLine {
  product_id: string;
  product_name: string;
  /** Left out when the product record has no such field; null passes as null. */
  spec?: string | null;
  unit?: string;
  quantity: number;
  unit_price: number;
  cost_price: number;
  subtotal: number;
}

export interface OrderCreateBody {
  customer_id: string;
  /** Left out when the customer is not in the customer list. */
  customer_name?: string;
  status: 'pending';
  payment_status: PaymentStatus;
  total_amount: number;
  paid_amount: number;
  /** Left out when empty. */
  notes?: string;
  /** "YYYY-MM-DD"; left out when no date is chosen. */
  delivery_date?: string;
  items: OrderCreateLine[];
}

const createLine = (line: CartLine): OrderCreateLine => ({
  product_id: line.productId,
  product_name: line.productName,
  ...(line.spec !== undefined ? { spec: line.spec } : {}),
  ...(line.unit !== undefined ? { unit: line.unit } : {}),
  quantity: line.quantity,
  unit_price: line.unitPrice,
  cost_price: line.costPrice,
  subtotal: roundMoney(line.subtotal),
});

export function buildCreateBody(form: OrderFormValues, customer: Customer | undefined): OrderCreateBody {
  const { total, paid, paymentStatus } = orderAmounts(form);
  return {
    customer_id: form.customerId,
    ...(customer ? { customer_name: customer.name } : {}),
    status: 'pending',
    payment_status: paymentStatus,
    total_amount: total,
    paid_amount: paid,
    ...(form.notes ? { notes: form.notes } : {}),
    ...(form.expectedDate ? { delivery_date: form.expectedDate } : {}),
    items: form.cart.map(createLine),
  };
}
