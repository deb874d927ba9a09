import type { Customer, Order, OrderItem, Product } from '../api/types';
import type { RestockRecord, ReturnRecord } from '../orders/orderDetails';

/** What the order detail page hands to the document builders, built afresh for every print or export. */
export interface PrintData {
  order: Order;
  /** The order with its lines as the page loaded it. */
  orderWithItems: Order | null;
  items: OrderItem[];
  customer?: Customer;
  /** Where the documents find the lines' pictures. */
  allProducts: Product[];
  restockRecords: RestockRecord[];
  returnRecords: ReturnRecord[];
  restockAmount: number;
  returnAmount: number;
  /** The goods total; the documents add up the lines themselves. */
  total: number;
  paid: number;
  /** Receivable − paid. */
  unpaid: number;
  /** Empty until the shop profile is known. */
  shopName: string;
  /** Print the customer's shop name and address in place of the contact's. */
  useCustomerShopName: boolean;
  salespersonName: string;
}
