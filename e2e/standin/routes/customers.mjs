// Customers of the signed-in user's shop. Their times are epoch milliseconds;
// the order figures are worked out from the shop's orders at answer time.

import { fail } from '../http.mjs';
import { listOfShop, newId, recordOfShop } from '../store.mjs';

const MISSING = '客户不存在';
const TEXT_KEYS = ['phone', 'address', 'region', 'notes'];

// The body was checked against the contract: the name and four texts at most.
function applyBody(customer, body) {
  if (body.name !== undefined) customer.name = body.name.trim();
  for (const key of TEXT_KEYS) {
    if (body[key] !== undefined) customer[key] = body[key];
  }
}

function orderFigures(store, shopId) {
  const figures = new Map();
  for (const order of store.orders.values()) {
    if (order.shopId !== shopId || !order.customerId) continue;
    const entry = figures.get(order.customerId) ?? { count: 0, amount: 0 };
    entry.count += 1;
    entry.amount += Number(order.totalAmount) || 0;
    figures.set(order.customerId, entry);
  }
  return figures;
}

function present(customer, figures) {
  const entry = figures.get(customer.id) ?? { count: 0, amount: 0 };
  return { ...customer, total_orders: entry.count, total_amount: entry.amount };
}

function list(store, { shop }) {
  const figures = orderFigures(store, shop.id);
  const customers = listOfShop(store.customers, shop.id).map((c) => present(c, figures));
  return [200, { customers }];
}

function get(store, { shop, params }) {
  const customer = recordOfShop(store.customers, params.id, shop.id, MISSING);
  return [200, present(customer, orderFigures(store, shop.id))];
}

function create(store, { shop, body }) {
  const at = Date.now();
  const customer = {
    id: newId(),
    shopId: shop.id,
    name: '',
    tags: [],
    balance: 0,
    createdAt: at,
    updatedAt: at,
  };
  applyBody(customer, body);
  if (!customer.name) fail(400, '客户姓名不能为空');
  store.customers.set(customer.id, customer);
  return [201, present(customer, new Map())];
}

function update(store, { shop, params, body }) {
  const customer = recordOfShop(store.customers, params.id, shop.id, MISSING);
  const draft = { ...customer };
  applyBody(draft, body);
  if (!draft.name) fail(400, '客户姓名不能为空');
  Object.assign(customer, draft, { id: customer.id, shopId: shop.id, updatedAt: Date.now() });
  return [200, present(customer, orderFigures(store, shop.id))];
}

function remove(store, { shop, params }) {
  recordOfShop(store.customers, params.id, shop.id, MISSING);
  store.customers.delete(params.id);
  return [200, { success: true, id: params.id }];
}

export function customerRoutes(route) {
  route('GET', '/customers', list, { list: 'customers' });
  route('POST', '/customers', create);
  route('GET', '/customers/:id', get);
  route('PUT', '/customers/:id', update, { mayBeEmpty: true });
  route('DELETE', '/customers/:id', remove, { mayBeEmpty: true });
}
