import type { PaymentStatus } from '../../core/api/types';

/**
 * The payment status of an order from its total and what was paid: a cart
 * that costs nothing is therefore paid, and overpaying is simply paid.
 */
export function paymentStatusFor(total: number, paid: number): PaymentStatus {
  if (paid >= total) return 'paid';
  if (paid > 0) return 'partial';
  return 'unpaid';
}
