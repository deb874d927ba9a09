// Maps the service's JSON (camelCase, snake_case accepted) onto the records.
import {
  compact,
  firstNonEmpty as nonEmpty,
  firstPresent as present,
  isoFromMillis,
  nowIso,
  presentNumber,
} from './fields';
import { mapOrderStatus, mapPaymentStatus } from './status';
import type { Customer, Order, OrderItem, Product, ServiceObject, User } from './types';

type Text = string;

export function normalizeUser(u: ServiceObject): User {
  return compact({
    id: (u.id || '') as Text,
    email: u.email as Text | undefined,
    phone: (u.phone || '') as Text,
    name: (nonEmpty(u, 'displayName', 'display_name', 'name') || '') as Text,
    real_name: nonEmpty(u, 'realName', 'real_name') as Text | undefined,
    business_name: nonEmpty(u, 'businessName', 'business_name') as Text | undefined,
    position: u.position as Text | undefined,
    avatar_url: nonEmpty(u, 'avatarUrl', 'avatar_url') as Text | undefined,
    shop_id: nonEmpty(u, 'shopId', 'shop_id') as Text | undefined,
    role: u.role as Text | undefined,
    created_at: u.createdAt ? isoFromMillis(u.createdAt) : ((u.created_at || nowIso()) as Text),
  });
}

export function normalizeProduct(p: ServiceObject): Product {
  return {
    ...p,
    id: (p.id || '') as Text,
    name: (p.name || '') as Text,
    shop_id: (nonEmpty(p, 'shopId', 'shop_id') || '') as Text,
    image_url: (nonEmpty(p, 'imageUrl', 'image_url') || null) as Text | null,
    spec: (nonEmpty(p, 'specification', 'spec') || null) as Text | null,
    weight: presentNumber(p, null, 'weight'),
    cost_price: presentNumber(p, null, 'costPrice', 'cost_price'),
    sell_price: presentNumber(p, null, 'sellPrice', 'sell_price', 'price'),
    stock: presentNumber(p, null, 'stock'),
    stock_alert: presentNumber(p, null, 'stockAlert', 'stock_alert'),
    is_active: (present(p, 'isActive', 'is_active') ?? true) as boolean,
    updated_at: (nonEmpty(p, 'updatedAt', 'updated_at') || nowIso()) as Text,
    created_at: (nonEmpty(p, 'createdAt', 'created_at') || nowIso()) as Text,
  };
}

export function normalizeOrderItem(i: ServiceObject): OrderItem {
  const quantity = presentNumber(i, 0, 'quantity');
  const unitPrice = presentNumber(i, 0, 'unitPrice', 'unit_price', 'price');
  return compact({
    id: (i.id || '') as Text,
    order_id: (nonEmpty(i, 'orderId', 'order_id') || '') as Text,
    product_id: (nonEmpty(i, 'productId', 'product_id') || '') as Text,
    product_name: (nonEmpty(i, 'productName', 'product_name') || '') as Text,
    spec: (nonEmpty(i, 'spec', 'specification') || undefined) as Text | undefined,
    unit: (i.unit || undefined) as Text | undefined,
    quantity,
    unit_price: unitPrice,
    cost_price: presentNumber(i, undefined, 'costPrice', 'cost_price'),
    subtotal: presentNumber(i, quantity * unitPrice, 'subtotal'),
    image_url: (nonEmpty(i, 'imageUrl', 'image_url', 'productImageUrl') || undefined) as Text | undefined,
  });
}

export function normalizeOrder(o: ServiceObject): Order {
  return {
    ...o,
    id: (o.id || '') as Text,
    shop_id: (nonEmpty(o, 'shopId', 'shop_id') || '') as Text,
    customer_id: (nonEmpty(o, 'customerId', 'customer_id') || '') as Text,
    customer_name: (nonEmpty(o, 'customerName', 'customer_name') || '') as Text,
    total_amount: presentNumber(o, 0, 'totalAmount', 'total_amount'),
    paid_amount: presentNumber(o, 0, 'paidAmount', 'paid_amount'),
    discount: presentNumber(o, 0, 'discount'),
    notes: (nonEmpty(o, 'notes', 'note') || '') as Text,
    delivery_address: (nonEmpty(o, 'address', 'delivery_address') || '') as Text,
    details: (o.details || null) as Order['details'],
    status: mapOrderStatus(o.status),
    payment_status: mapPaymentStatus(nonEmpty(o, 'paymentStatus', 'payment_status')),
    updated_at: (nonEmpty(o, 'updatedAt', 'updated_at') || nowIso()) as Text,
    created_at: (nonEmpty(o, 'orderDate', 'order_date', 'createdAt', 'created_at') || nowIso()) as Text,
  };
}

function customerTime(c: ServiceObject, camel: string, snake: string): Text {
  if (c[camel]) return isoFromMillis(c[camel]);
  return (c[snake] || nowIso()) as Text;
}

export function normalizeCustomer(c: ServiceObject): Customer {
  return compact({
    ...c,
    id: (c.id || '') as Text,
    shop_id: (nonEmpty(c, 'shopId', 'shop_id') || '') as Text,
    name: (c.name || '') as Text,
    phone: (c.phone || undefined) as Text | undefined,
    address: (c.address || undefined) as Text | undefined,
    region: (c.region || undefined) as Text | undefined,
    notes: (c.notes || undefined) as Text | undefined,
    avatar_url: (nonEmpty(c, 'avatarUrl', 'avatar_url') || undefined) as Text | undefined,
    tags: Array.isArray(c.tags) ? (c.tags as Text[]) : [],
    type: (c.type || undefined) as Text | undefined,
    created_at: customerTime(c, 'createdAt', 'created_at'),
    updated_at: customerTime(c, 'updatedAt', 'updated_at'),
  });
}
