// Request bodies as another till of the shop sends them, built from records
// as the service holds them (camelCase). The service takes each body whole,
// with exactly its keys, so a test that changes the shop behind the
// application's back sends one of these with its change.

import { randomUUID } from 'node:crypto';

const ORDER_STATUS_WORDS = { SHIPPED: 'SHIPPING' };
const PAYMENT_WORDS = { PARTIALLY_PAID: 'PARTIAL', FULL: 'PAID' };
const upper = (value, fallback, words) => {
  const word = String(value || fallback).toUpperCase();
  return words[word] ?? word;
};

/** A new product: the keys a creation must carry, then the given ones. */
export function productCreateBody(fields) {
  return { id: randomUUID(), price: 0, unit: 'kg', category: 'OTHER', stock: 0, updatedAt: Date.now(), ...fields };
}

/** The whole product as PUT /products/{id} carries it, with `changes` over it. */
export function productUpdateBody(product, changes = {}) {
  const body = {
    id: product.id,
    name: product.name,
    description: product.description ?? null,
    price: product.sellPrice ?? 0,
    unit: product.unit ?? 'kg',
    category: product.category ?? 'OTHER',
    stock: product.stock ?? 0,
    imageUrl: product.imageUrl ?? null,
    specification: product.specification ?? null,
    costPrice: product.costPrice ?? null,
    shopId: product.shopId ?? null,
  };
  if (typeof product.brand === 'string') body.brand = product.brand;
  if (typeof product.stockAlert === 'number') body.stockAlert = product.stockAlert;
  if (typeof product.barcode === 'string') body.productCode = product.barcode;
  return { ...body, ...changes };
}

/** The whole order as PUT /orders/{id} carries it, with `changes` over it. */
export function orderUpdateBody(order, changes = {}) {
  return {
    id: order.id,
    orderNumber: order.orderNumber ?? order.id,
    customerId: order.customerId ?? null,
    customerName: order.customerName ?? '',
    customerPhone: order.customerPhone ?? null,
    address: order.address ?? null,
    totalAmount: Number(order.totalAmount) || 0,
    orderDate: order.orderDate ?? order.createdAt,
    status: upper(order.status, 'PENDING', ORDER_STATUS_WORDS),
    paymentStatus: upper(order.paymentStatus, 'UNPAID', PAYMENT_WORDS),
    paidAmount: Number(order.paidAmount) || 0,
    notes: order.notes ?? '',
    deliveryDate: order.deliveryDate ?? null,
    items: (order.items ?? []).map((item) => ({
      id: item.id, productId: item.productId, productName: item.productName, price: Number(item.unitPrice) || 0,
      quantity: Number(item.quantity) || 0, unit: item.unit ?? '',
    })),
    details: order.details ?? null,
    shopId: order.shopId ?? null,
    ...changes,
  };
}
