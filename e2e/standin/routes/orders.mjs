// Orders of the signed-in user's shop. Created from the client's snake_case
// body, changed by its camelCase whole-order body or a status-only body (the
// contract checked each before it got here); statuses are kept in upper case,
// times as ISO 8601 text.

import { fail } from '../http.mjs';
import { listOfShop, newId, nowIso, recordOfShop } from '../store.mjs';

const MISSING = '订单不存在';
const stored = (status) => status.toUpperCase();

// The details document travels as JSON text; an object is accepted and stored as text.
function detailsText(value) {
  if (value === null || value === undefined || value === '') return null;
  const text = typeof value === 'string' ? value : JSON.stringify(value);
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch {
    fail(400, '订单详情不是有效的 JSON');
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) fail(400, '订单详情必须是对象');
  return text;
}

export function orderNumber(store, at = new Date()) {
  store.orderCounter += 1;
  const day = at.toISOString().slice(0, 10).replaceAll('-', '');
  return `SO${day}${String(store.orderCounter).padStart(4, '0')}`;
}

// A line of the create body, or of the whole-order body (whose lines name
// their price only; what the service knew of the line before is kept).
function makeItem(store, orderId, line, previous) {
  const created = line.product_id !== undefined;
  const productId = created ? line.product_id : line.productId;
  const product = store.products.get(productId);
  const unitPrice = created ? line.unit_price : line.price;
  return {
    id: line.id ?? newId(),
    orderId,
    productId,
    productName: (created ? line.product_name : line.productName) || product?.name || '',
    spec: (created ? line.spec : undefined) ?? previous?.spec ?? product?.specification ?? null,
    unit: line.unit ?? previous?.unit ?? product?.unit ?? '',
    quantity: line.quantity,
    unitPrice,
    costPrice: (created ? line.cost_price : undefined) ?? previous?.costPrice ?? product?.costPrice ?? 0,
    subtotal: created ? line.subtotal : Math.round(line.quantity * unitPrice * 100) / 100,
    productImageUrl: previous?.productImageUrl ?? product?.imageUrl ?? null,
  };
}

function customerOf(store, shopId, customerId) {
  if (!customerId) return null;
  const customer = store.customers.get(customerId);
  if (!customer || customer.shopId !== shopId) fail(400, '客户不存在');
  return customer;
}

function list(store, { shop }) {
  const orders = listOfShop(store.orders, shop.id).sort((a, b) => (a.createdAt < b.createdAt ? 1 : -1));
  return [200, { orders }];
}

function get(store, { shop, params }) {
  return [200, recordOfShop(store.orders, params.id, shop.id, MISSING)];
}

function create(store, { shop, body }) {
  const customer = customerOf(store, shop.id, body.customer_id);
  if (body.items.length === 0) fail(400, '订单至少需要一个商品');
  const at = nowIso();
  const id = newId();
  const order = {
    id,
    orderNumber: orderNumber(store),
    shopId: shop.id,
    customerId: body.customer_id,
    customerName: body.customer_name ?? customer?.name ?? '',
    customerPhone: customer?.phone || null,
    address: customer?.address || null,
    status: stored(body.status),
    paymentStatus: stored(body.payment_status),
    totalAmount: body.total_amount,
    paidAmount: body.paid_amount,
    discount: 0,
    notes: body.notes ?? '',
    deliveryDate: body.delivery_date ?? null,
    details: null,
    items: [],
    orderDate: at,
    createdAt: at,
    updatedAt: at,
  };
  order.items = body.items.map((line) => makeItem(store, id, line));
  store.orders.set(id, order);
  return [201, order];
}

// The whole body replaces every field it carries, a null included, as a strict
// service does; a body with only `status` changes the status.
function update(store, { shop, params, body }) {
  const order = recordOfShop(store.orders, params.id, shop.id, MISSING);
  if (Object.keys(body).length === 1) {
    Object.assign(order, { status: stored(body.status), updatedAt: nowIso() });
    return [200, order];
  }
  if (body.id !== order.id) fail(400, '订单编号与地址不符');
  if (body.customerId) customerOf(store, shop.id, body.customerId);
  const previous = new Map(order.items.map((item) => [item.id, item]));
  const changes = {
    orderNumber: body.orderNumber,
    customerId: body.customerId,
    customerName: body.customerName,
    customerPhone: body.customerPhone,
    address: body.address,
    totalAmount: body.totalAmount,
    orderDate: body.orderDate,
    status: stored(body.status),
    paymentStatus: stored(body.paymentStatus),
    paidAmount: body.paidAmount,
    notes: body.notes,
    deliveryDate: body.deliveryDate,
    details: detailsText(body.details),
    items: body.items.map((line) => makeItem(store, order.id, line, previous.get(line.id))),
  };
  for (const [key, value] of Object.entries(changes)) if (value !== undefined) order[key] = value;
  order.updatedAt = nowIso();
  return [200, order];
}

function remove(store, { shop, params }) {
  recordOfShop(store.orders, params.id, shop.id, MISSING);
  store.orders.delete(params.id);
  return [200, { success: true, id: params.id }];
}

export function orderRoutes(route) {
  route('GET', '/orders', list, { list: 'orders' });
  route('POST', '/orders', create);
  route('GET', '/orders/:id', get);
  route('PUT', '/orders/:id', update, { mayBeEmpty: true });
  route('DELETE', '/orders/:id', remove, { mayBeEmpty: true });
}
