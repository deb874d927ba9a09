import type { PaymentStatus } from '../../core/api/types';
import { toFen } from '../../core/format/money';

/**
 * The payment status of an order from its total and what was paid, compared
 * to the fen: a cart that costs nothing is therefore paid, and overpaying is
 * simply paid.
 */
export function paymentStatusFor(total: number, paid: number): PaymentStatus {
  const totalFen = toFen(total);
  const paidFen = toFen(paid);
  if (paidFen >= totalFen) return 'paid';
  if (paidFen > 0) return 'partial';
  return 'unpaid';
}
