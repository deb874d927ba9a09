// Products of the signed-in user's shop. Every change of a product's stock
// is recorded as a stock movement.

import { fail } from '../http.mjs';
import { listOfShop, newId, nowIso, pick, recordOfShop } from '../store.mjs';
import { recordStockMovement } from './stock.mjs';

export const CATEGORIES = ['PESTICIDE', 'FERTILIZER', 'SEED', 'TOOL', 'FEED', 'OTHER'];
const MISSING = '商品不存在';

// A key the body leaves out changes nothing; null or empty text clears the value.
const toNumber = (value) => {
  if (value === undefined) return undefined;
  if (value === null || value === '') return null;
  const n = Number(value);
  return Number.isFinite(n) ? n : fail(400, '数值格式不正确');
};

// Maps a create or update body (camelCase, snake_case accepted) onto the
// stored product; only keys the body carries are changed.
function applyBody(product, body) {
  const set = (key, value) => {
    if (value !== undefined) product[key] = value;
  };
  set('name', body.name === undefined ? undefined : String(body.name ?? '').trim());
  set('description', body.description);
  set('sellPrice', toNumber(pick(body, 'price', 'sellPrice', 'sell_price')));
  set('unit', body.unit);
  const category = body.category;
  if (category !== undefined) {
    product.category = CATEGORIES.includes(String(category).toUpperCase())
      ? String(category).toUpperCase()
      : 'OTHER';
  }
  set('stock', toNumber(body.stock));
  set('imageUrl', pick(body, 'imageUrl', 'image_url'));
  set('specification', pick(body, 'specification', 'spec'));
  set('barcode', pick(body, 'productCode', 'barcode'));
  set('costPrice', toNumber(pick(body, 'costPrice', 'cost_price')));
  set('brand', body.brand);
  set('stockAlert', toNumber(pick(body, 'stockAlert', 'stock_alert')));
  set('isActive', pick(body, 'isActive', 'is_active'));
  set('weight', toNumber(body.weight));
}

function list(store, { shop }) {
  return [200, { products: listOfShop(store.products, shop.id) }];
}

function get(store, { shop, params }) {
  return [200, recordOfShop(store.products, params.id, shop.id, MISSING)];
}

function create(store, { shop, user, body }) {
  const id = body.id ? String(body.id) : newId();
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
  route('GET', '/products', list);
  route('POST', '/products', create);
  route('GET', '/products/:id', get);
  route('PUT', '/products/:id', update);
  route('DELETE', '/products/:id', remove);
}
