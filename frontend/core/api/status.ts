// The service speaks several dialects of the order and payment statuses; the
// front end knows exactly eight and three.
import type { OrderStatus, PaymentStatus } from './types';

const ORDER_STATUSES: readonly string[] = [
  'pending',
  'confirmed',
  'processing',
  'shipping',
  'delivered',
  'completed',
  'cancelled',
  'returned',
];
const PAYMENT_STATUSES: readonly string[] = ['unpaid', 'partial', 'paid'];

// A status that is not text throws here on purpose: such a record cannot be
// shown honestly, so its read fails.
function lower(value: unknown): string {
  return (value as string).toLowerCase();
}

export function mapOrderStatus(raw: unknown): OrderStatus {
  let status = lower(raw || 'pending');
  if (status === 'shipped') status = 'shipping';
  return (ORDER_STATUSES.includes(status) ? status : 'pending') as OrderStatus;
}

export function mapPaymentStatus(raw: unknown): PaymentStatus {
  let status = lower(raw || 'unpaid');
  if (status === 'partially_paid') status = 'partial';
  if (status === 'full') status = 'paid';
  return (PAYMENT_STATUSES.includes(status) ? status : 'unpaid') as PaymentStatus;
}
