// Orders of the signed-in user's shop. Created from the client's snake_case
// body, updated from its camelCase body or a status-only body; statuses are
// kept in upper case, times as ISO 8601 text.

import { fail } from '../http.mjs';
import { listOfShop, newId, nowIso, pick, recordOfShop } from '../store.mjs';

const MISSING = '订单不存在';
const STATUSES = ['PENDING', 'CONFIRMED', 'PROCESSING', 'SHIPPED', 'SHIPPING', 'DELIVERED', 'COMPLETED',
  'CANCELLED', 'RETURNED'];
const PAYMENT = { UNPAID: 'UNPAID', PARTIAL: 'PARTIAL', PARTIALLY_PAID: 'PARTIAL', PAID: 'PAID' };

const amount = (value, fallback = 0) => {
  if (value === undefined || value === null || value === '') return fallback;
  const n = Number(value);
  return Number.isFinite(n) ? n : fail(400, '金额格式不正确');
};

const status = (value) => {
  const upper = String(value ?? 'PENDING').toUpperCase();
  return STATUSES.includes(upper) ? upper : fail(400, '订单状态无效');
};

const paymentStatus = (value) => PAYMENT[String(value ?? 'UNPAID').toUpperCase()] ?? fail(400, '付款状态无效');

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

function makeItem(store, orderId, line, previous) {
  const productId = String(pick(line, 'productId', 'product_id') ?? '');
  const product = store.products.get(productId);
  const quantity = amount(line.quantity);
  const unitPrice = amount(pick(line, 'unitPrice', 'unit_price', 'price'));
  return {
    id: line.id ? String(line.id) : newId(),
    orderId,
    productId,
    productName: pick(line, 'productName', 'product_name') ?? product?.name ?? '',
    spec: pick(line, 'spec', 'specification') ?? previous?.spec ?? product?.specification ?? null,
    unit: line.unit ?? previous?.unit ?? product?.unit ?? '',
    quantity,
    unitPrice,
    costPrice: amount(pick(line, 'costPrice', 'cost_price'), previous?.costPrice ?? product?.costPrice ?? 0),
    subtotal: amount(line.subtotal, quantity * unitPrice),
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
  const customerId = pick(body, 'customer_id', 'customerId') ?? null;
  const customer = customerOf(store, shop.id, customerId);
  const items = pick(body, 'items', 'orderItems') ?? [];
  if (!Array.isArray(items) || items.length === 0) fail(400, '订单至少需要一个商品');
  const at = nowIso();
  const id = newId();
  const order = {
    id,
    orderNumber: orderNumber(store),
    shopId: shop.id,
    customerId,
    customerName: pick(body, 'customer_name', 'customerName') ?? customer?.name ?? '',
    customerPhone: customer?.phone ?? null,
    address: pick(body, 'delivery_address', 'address') ?? customer?.address ?? null,
    status: status(body.status),
    paymentStatus: paymentStatus(pick(body, 'payment_status', 'paymentStatus')),
    totalAmount: amount(pick(body, 'total_amount', 'totalAmount')),
    paidAmount: amount(pick(body, 'paid_amount', 'paidAmount')),
    discount: amount(body.discount),
    notes: body.notes ?? '',
    deliveryDate: pick(body, 'delivery_date', 'deliveryDate') ?? null,
    details: detailsText(body.details),
    items: [],
    orderDate: at,
    createdAt: at,
    updatedAt: at,
  };
  order.items = items.map((line) => makeItem(store, id, line));
  store.orders.set(id, order);
  return [201, order];
}

// The full body replaces what it carries; a body with only `status` changes the status.
function update(store, { shop, params, body }) {
  const order = recordOfShop(store.orders, params.id, shop.id, MISSING);
  const draft = { ...order };
  const set = (key, value) => {
    if (value !== undefined) draft[key] = value;
  };
  if (body.status !== undefined) draft.status = status(body.status);
  const pay = pick(body, 'paymentStatus', 'payment_status');
  if (pay !== undefined) draft.paymentStatus = paymentStatus(pay);
  const customerId = pick(body, 'customerId', 'customer_id');
  if (customerId !== undefined) customerOf(store, shop.id, customerId);
  set('customerId', customerId);
  set('customerName', pick(body, 'customerName', 'customer_name'));
  set('customerPhone', pick(body, 'customerPhone', 'customer_phone'));
  set('address', pick(body, 'address', 'delivery_address'));
  set('orderNumber', pick(body, 'orderNumber', 'order_number'));
  set('notes', body.notes);
  set('orderDate', pick(body, 'orderDate', 'order_date'));
  set('deliveryDate', pick(body, 'deliveryDate', 'delivery_date'));
  const total = pick(body, 'totalAmount', 'total_amount');
  if (total !== undefined) draft.totalAmount = amount(total);
  const paid = pick(body, 'paidAmount', 'paid_amount');
  if (paid !== undefined) draft.paidAmount = amount(paid);
  if (body.details !== undefined) draft.details = detailsText(body.details);
  if (body.items !== undefined) {
    if (!Array.isArray(body.items)) fail(400, '订单商品必须是列表');
    const previous = new Map(order.items.map((item) => [item.id, item]));
    draft.items = body.items.map((line) => makeItem(store, order.id, line, previous.get(line.id)));
  }
  Object.assign(order, draft, { id: order.id, shopId: shop.id, updatedAt: nowIso() });
  return [200, order];
}

function remove(store, { shop, params }) {
  recordOfShop(store.orders, params.id, shop.id, MISSING);
  store.orders.delete(params.id);
  return [200, { success: true, id: params.id }];
}

export function orderRoutes(route) {
  route('GET', '/orders', list);
  route('POST', '/orders', create);
  route('GET', '/orders/:id', get);
  route('PUT', '/orders/:id', update);
  route('DELETE', '/orders/:id', remove);
}
