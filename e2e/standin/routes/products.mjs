// Products of the signed-in user's shop. Every change of a product's stock
// is recorded as a stock movement.

import { fail } from '../http.mjs';
import { listOfShop, nowIso, recordOfShop } from '../store.mjs';
import { recordStockMovement } from './stock.mjs';

const MISSING = '商品不存在';

// The body's keys as the service stores them. A key the body leaves out
// changes nothing; null clears the value. The body itself was checked against
// the contract before it got here.
const STORED_AS = {
  name: 'name', description: 'description', price: 'sellPrice', unit: 'unit', category: 'category', stock: 'stock',
  imageUrl: 'imageUrl', specification: 'specification', productCode: 'barcode', costPrice: 'costPrice',
  brand: 'brand', stockAlert: 'stockAlert',
};

function applyBody(product, body) {
  for (const [key, stored] of Object.entries(STORED_AS)) {
    if (body[key] !== undefined) product[stored] = body[key];
  }
  if (typeof product.name === 'string') product.name = product.name.trim();
}

function list(store, { shop }) {
  return [200, { products: listOfShop(store.products, shop.id) }];
}

function get(store, { shop, params }) {
  return [200, recordOfShop(store.products, params.id, shop.id, MISSING)];
}

function create(store, { shop, user, body }) {
  const { id } = body;
  if (!id) fail(400, '商品编号不能为空');
  if (store.products.has(id)) fail(409, '商品编号已存在');
  const at = nowIso();
  const product = {
    id, shopId: shop.id, name: '', description: null, sellPrice: 0, unit: 'kg', category: 'OTHER',
    brand: null, barcode: null, specification: null, weight: null, costPrice: null, stock: 0,
    stockAlert: 10, imageUrl: null, isActive: true, createdAt: at, updatedAt: at,
  };
  applyBody(product, body);
  if (!product.name) fail(400, '商品名称不能为空');
  product.shopId = shop.id;
  store.products.set(id, product);
  recordStockMovement(store, product, 0, user.displayName, '新建商品');
  return [201, product];
}

function update(store, { shop, user, params, body }) {
  const product = recordOfShop(store.products, params.id, shop.id, MISSING);
  if (body.id !== product.id) fail(400, '商品编号与地址不符');
  const before = product.stock;
  const draft = { ...product };
  applyBody(draft, body);
  if (!draft.name) fail(400, '商品名称不能为空');
  Object.assign(product, draft, { id: product.id, shopId: shop.id, updatedAt: nowIso() });
  recordStockMovement(store, product, before, user.displayName, '库存调整');
  return [200, product];
}

function remove(store, { shop, params }) {
  recordOfShop(store.products, params.id, shop.id, MISSING);
  store.products.delete(params.id);
  return [200, { success: true, id: params.id }];
}

export function productRoutes(route) {
  route('GET', '/products', list, { list: 'products' });
  route('POST', '/products', create);
  route('GET', '/products/:id', get);
  route('PUT', '/products/:id', update);
  route('DELETE', '/products/:id', remove, { mayBeEmpty: true });
}
