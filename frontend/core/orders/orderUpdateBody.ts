// The two bodies of PUT /orders/{id}. The full body is camelCase with upper-case
// statuses; the order detail page and the billing form each build one, with
// their own key order and sources. A change of the status alone sends only
// `status`, in lower case.
import type { OrderStatus } from '../api/types';

export interface OrderUpdateLine {
  id: string;
  productId: string;
  productName: string;
  price: number;
  quantity: number;
  unit: string;
}

export interface OrderUpdateBody {
  id: string;
  orderNumber: string;
  customerId: string | null;
  customerName: string;
  /** The billing form leaves it out. */
  customerPhone?: string | null;
  /** The billing form leaves it out. */
  address?: string | null;
  totalAmount: number;
  orderDate: string;
  /** Upper case, e.g. "CANCELLED". */
  status: string;
  /** "UNPAID", "PARTIAL" or "PAID". */
  paymentStatus: string;
  paidAmount: number;
  notes: string;
  /**
   * The expected delivery date, "YYYY-MM-DD", or null when cleared. The
   * billing form sends it, so a changed date reaches the service; the order
   * detail page and the batch page send the date the service holds, so that
   * a service that replaces what a body leaves out keeps it.
   */
  deliveryDate?: string | null;
  items: OrderUpdateLine[];
  /** The order details document: JSON text, an object, or null. */
  details: string | Record<string, unknown> | null;
  shopId: string | null;
}

export interface OrderStatusBody {
  status: OrderStatus;
}
