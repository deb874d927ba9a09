// The service speaks several dialects of the order and payment statuses; the
// front end knows exactly eight and three. A status that is not text is no
// status at all and reads as the default.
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

const lowerText = (value: unknown, fallback: string): string =>
  typeof value === 'string' && value !== '' ? value.toLowerCase() : fallback;

export function mapOrderStatus(raw: unknown): OrderStatus {
  let status = lowerText(raw, 'pending');
  if (status === 'shipped') status = 'shipping';
  return (ORDER_STATUSES.includes(status) ? status : 'pending') as OrderStatus;
}

export function mapPaymentStatus(raw: unknown): PaymentStatus {
  let status = lowerText(raw, 'unpaid');
  if (status === 'partially_paid') status = 'partial';
  if (status === 'full') status = 'paid';
  return (PAYMENT_STATUSES.includes(status) ? status : 'unpaid') as PaymentStatus;
}
