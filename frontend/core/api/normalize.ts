// Maps the service's JSON (camelCase, snake_case accepted) onto the records.
// A normaliser takes any JSON value and never throws: a field whose value is
// of another kind gets the field's default (fields.ts).
import {
  asObject,
  compact,
  firstId,
  firstText,
  isRecord,
  isoTimeOf,
  nowIso,
  numberOf,
  presentBoolean,
  presentNumber,
  textList,
  textOrNull,
} from './fields';
import { fromFen, lineFen } from '../format/money';
import { mapOrderStatus, mapPaymentStatus } from './status';
import type { Customer, Order, OrderItem, Product, ServiceObject, User } from './types';

type Text = string;

/**
 * A user's or customer's time: the camelCase key holds milliseconds (a date
 * already written as text is taken too); the snake_case key is kept as sent
 * when it is text naming a time, and read as milliseconds when it is a number.
 */
function accountTime(r: ServiceObject, camel: string, snake: string): Text {
  const fromCamel = isoTimeOf(r[camel]);
  if (fromCamel) return fromCamel;
  const snakeValue = r[snake];
  if (typeof snakeValue === 'string' && !Number.isNaN(Date.parse(snakeValue))) return snakeValue;
  return (typeof snakeValue === 'number' ? isoTimeOf(snakeValue) : undefined) ?? nowIso();
}

export function normalizeUser(answer: unknown): User {
  const u = asObject(answer);
  return compact({
    id: firstId(u, 'id'),
    email: typeof u.email === 'string' ? u.email : undefined,
    phone: firstText(u, 'phone') ?? '',
    name: firstText(u, 'displayName', 'display_name', 'name') ?? '',
    real_name: firstText(u, 'realName', 'real_name'),
    business_name: firstText(u, 'businessName', 'business_name'),
    position: typeof u.position === 'string' ? u.position : undefined,
    avatar_url: firstText(u, 'avatarUrl', 'avatar_url'),
    shop_id: firstId(u, 'shopId', 'shop_id') || undefined,
    role: typeof u.role === 'string' ? u.role : undefined,
    created_at: accountTime(u, 'createdAt', 'created_at'),
  });
}

// Keys a product keeps as the service sent them: text, or null for none.
const PRODUCT_TEXT_KEYS = ['unit', 'category', 'brand', 'barcode', 'description'] as const;

export function normalizeProduct(answer: unknown): Product {
  const p = asObject(answer);
  const product: Product = {
    ...p,
    id: firstId(p, 'id'),
    name: firstText(p, 'name') ?? '',
    shop_id: firstId(p, 'shopId', 'shop_id'),
    image_url: firstText(p, 'imageUrl', 'image_url') ?? null,
    spec: firstText(p, 'specification', 'spec') ?? null,
    weight: presentNumber(p, null, 'weight'),
    cost_price: presentNumber(p, null, 'costPrice', 'cost_price'),
    sell_price: presentNumber(p, null, 'sellPrice', 'sell_price', 'price'),
    stock: presentNumber(p, null, 'stock'),
    stock_alert: presentNumber(p, null, 'stockAlert', 'stock_alert'),
    is_active: presentBoolean(p, true, 'isActive', 'is_active'),
    updated_at: firstText(p, 'updatedAt', 'updated_at') ?? nowIso(),
    created_at: firstText(p, 'createdAt', 'created_at') ?? nowIso(),
  };
  for (const key of PRODUCT_TEXT_KEYS) {
    if (key in product && textOrNull(product[key]) === undefined) delete product[key];
  }
  return product;
}

export function normalizeOrderItem(answer: unknown): OrderItem {
  const i = asObject(answer);
  const quantity = presentNumber(i, 0, 'quantity');
  const unitPrice = presentNumber(i, 0, 'unitPrice', 'unit_price', 'price');
  return compact({
    id: firstId(i, 'id'),
    order_id: firstId(i, 'orderId', 'order_id'),
    product_id: firstId(i, 'productId', 'product_id'),
    product_name: firstText(i, 'productName', 'product_name') ?? '',
    spec: firstText(i, 'spec', 'specification'),
    unit: firstText(i, 'unit'),
    quantity,
    unit_price: unitPrice,
    cost_price: presentNumber(i, undefined, 'costPrice', 'cost_price'),
    // Without one given, quantity × unit price to the fen.
    subtotal: presentNumber(i, fromFen(lineFen(quantity, unitPrice)), 'subtotal'),
    image_url: firstText(i, 'imageUrl', 'image_url', 'productImageUrl'),
  });
}

/** The details document as sent, JSON text or an object; null for anything else. */
function detailsOf(value: unknown): Order['details'] {
  if (typeof value === 'string') return value === '' ? null : value;
  return isRecord(value) ? value : null;
}

export function normalizeOrder(answer: unknown): Order {
  const o = asObject(answer);
  return {
    ...o,
    id: firstId(o, 'id'),
    shop_id: firstId(o, 'shopId', 'shop_id'),
    customer_id: firstId(o, 'customerId', 'customer_id'),
    customer_name: firstText(o, 'customerName', 'customer_name') ?? '',
    total_amount: presentNumber(o, 0, 'totalAmount', 'total_amount'),
    paid_amount: presentNumber(o, 0, 'paidAmount', 'paid_amount'),
    discount: presentNumber(o, 0, 'discount'),
    notes: firstText(o, 'notes', 'note') ?? '',
    delivery_address: firstText(o, 'address', 'delivery_address') ?? '',
    details: detailsOf(o.details),
    status: mapOrderStatus(o.status),
    payment_status: mapPaymentStatus(firstText(o, 'paymentStatus', 'payment_status')),
    updated_at: firstText(o, 'updatedAt', 'updated_at') ?? nowIso(),
    created_at: firstText(o, 'orderDate', 'order_date', 'createdAt', 'created_at') ?? nowIso(),
  };
}

// The order figures a customer carries as the service sent them, as numbers.
const CUSTOMER_FIGURES = ['balance', 'total_orders', 'total_amount'] as const;

export function normalizeCustomer(answer: unknown): Customer {
  const c = asObject(answer);
  const customer: Customer = {
    ...c,
    id: firstId(c, 'id'),
    shop_id: firstId(c, 'shopId', 'shop_id'),
    name: firstText(c, 'name') ?? '',
    phone: firstText(c, 'phone'),
    address: firstText(c, 'address'),
    region: firstText(c, 'region'),
    notes: firstText(c, 'notes'),
    avatar_url: firstText(c, 'avatarUrl', 'avatar_url'),
    tags: textList(c.tags),
    type: firstText(c, 'type'),
    created_at: accountTime(c, 'createdAt', 'created_at'),
    updated_at: accountTime(c, 'updatedAt', 'updated_at'),
  };
  for (const key of CUSTOMER_FIGURES) {
    if (key in customer) customer[key] = numberOf(customer[key]);
  }
  return compact(customer);
}
