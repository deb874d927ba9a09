// What the three order documents share: the header fields, the settlement
// figures and the lines' pictures, all read from the print data.
import { getImageUrl } from '../api/images';
import type { OrderItem, Product } from '../api/types';
import { formatDate } from '../format/dates';
import { fromFen, lineFen, sumFen, toFen } from '../format/money';
import { orderLabel } from '../format/orders';
import { returnRecordValue } from '../orders/orderAmounts';
import type { PrintData } from './printData';

export const DEFAULT_SHOP_NAME = 'Sorv农资';
const NONE = '—';

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value));
const firstText = (...values: unknown[]): string => values.map(text).find((v) => v !== '') ?? '';

export interface HeaderFields {
  orderNumber: string;
  customer: string;
  phone: string;
  address: string;
  date: string;
  notes: string;
  shopName: string;
  salesperson: string;
}

export function headerFields(data: PrintData): HeaderFields {
  const { order, customer, useCustomerShopName } = data;
  const shopNameOfCustomer = useCustomerShopName ? firstText(customer?.shop_name, customer?.shopName) : '';
  const shopAddressOfCustomer = useCustomerShopName ? firstText(customer?.shop_address, customer?.shopAddress) : '';
  return {
    orderNumber: orderLabel(order) || NONE,
    customer: shopNameOfCustomer || firstText(customer?.name, order.customer_name) || NONE,
    phone: firstText(customer?.phone) || NONE,
    address: shopAddressOfCustomer || firstText(order.delivery_address, customer?.address) || NONE,
    date: formatDate(order.created_at, 'YYYY-MM-DD'),
    notes: firstText(data.orderWithItems?.notes, order.notes),
    shopName: data.shopName || DEFAULT_SHOP_NAME,
    salesperson: data.salespersonName,
  };
}

/** A line's amount: its subtotal, else unit price × quantity, to the fen. */
export function lineAmount(line: OrderItem): number {
  const subtotal: unknown = line.subtotal;
  const n = subtotal === null || subtotal === undefined || subtotal === '' ? Number.NaN : Number(subtotal);
  return fromFen(Number.isFinite(n) ? toFen(n) : lineFen(line.quantity, line.unit_price));
}

/** An add-on item's amount: its unit price × its quantity, to the fen. */
export const restockItemAmount = (item: { price?: unknown; quantity?: unknown }) => fromFen(lineFen(item.quantity, item.price));

export interface Settlement {
  /** The sum of the lines, not the order's stored total. */
  original: number;
  restock: number;
  returned: number;
  grandTotal: number;
}

export function settlement(data: PrintData): Settlement {
  const original = sumFen(data.items.map(lineAmount));
  const restock = toFen(data.restockAmount);
  const returned = toFen(data.returnAmount);
  return { original: fromFen(original), restock: fromFen(restock), returned: fromFen(returned), grandTotal: fromFen(original + restock - returned) };
}

/** The picture of a product: found by id, else by name; "" without one. */
export function productPicture(products: readonly Product[], id: unknown, name: unknown): string {
  const product =
    (id ? products.find((p) => p.id === id) : undefined) ?? (name ? products.find((p) => p.name === name) : undefined);
  return getImageUrl(product?.image_url);
}

export const linePicture = (data: PrintData, line: OrderItem) =>
  productPicture(data.allProducts, line.product_id, line.product_name);

export const returnItemAmount = (data: PrintData, item: NonNullable<PrintData['returnRecords'][number]['items']>[number]) =>
  returnRecordValue({ items: [item] }, data.items);

export const today = () => formatDate(Date.now(), 'YYYY-MM-DD');
export const printTime = () => formatDate(Date.now(), 'YYYY-MM-DD HH:mm');
