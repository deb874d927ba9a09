import type { Customer, Order, Product } from '../../core/api/types';
import type { PrintData } from '../../core/documents/printData';
import type { OrderAmounts } from '../../core/orders/orderAmounts';
import { detailsList, type OrderDetails } from '../../core/orders/orderDetails';

export interface PrintSources {
  order: Order;
  loaded: Order | null;
  customer?: Customer;
  products: Product[];
  doc: OrderDetails;
  amounts: OrderAmounts;
  shopName: string;
  useCustomerShopName: boolean;
  salespersonName: string;
}

/** The print data of the page's state as it is now; built afresh for every print and export. */
export function buildPrintData(s: PrintSources): PrintData {
  return {
    order: s.order,
    orderWithItems: s.loaded,
    items: s.loaded?.items ?? [],
    customer: s.customer,
    allProducts: s.products,
    restockRecords: detailsList(s.doc, 'restockRecords'),
    returnRecords: detailsList(s.doc, 'returnRecords'),
    restockAmount: s.amounts.restockAmount,
    returnAmount: s.amounts.returnAmount,
    total: s.amounts.goodsTotal,
    paid: s.amounts.paid,
    unpaid: s.amounts.unpaid,
    shopName: s.shopName,
    useCustomerShopName: s.useCustomerShopName,
    salespersonName: s.salespersonName,
  };
}
