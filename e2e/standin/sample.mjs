// The small sample shop the stand-in starts with, and bulk data for benchmarks.

import { solidPng } from './png.mjs';
import { createAccount } from './routes/auth.mjs';
import { orderNumber } from './routes/orders.mjs';
import { clearStore, newId } from './store.mjs';

export const SAMPLE_OWNER = { email: 'owner@sorv.test', password: 'sorv1234' };
export const SAMPLE_OTHER = { email: 'other@sorv.test', password: 'sorv1234' };

const DAY = 24 * 3600 * 1000;
const ago = (days, hours = 0) => Date.now() - days * DAY - hours * 3600 * 1000;
const iso = (ms) => new Date(ms).toISOString();

// name, spec, unit, category, brand, cost, sell, stock, alert, active
const PRODUCTS = [
  ['草甘膦除草剂', '500ml', '瓶', 'PESTICIDE', '绿丰', 12, 18, 48, 10, true],
  ['吡虫啉杀虫剂', '100g', '袋', 'PESTICIDE', '红太阳', 6.5, 10, 5, 10, true],
  ['复合肥 15-15-15', '50kg', '袋', 'FERTILIZER', '金正大', 135, 168, 120, 20, true],
  ['尿素', '40kg', '袋', 'FERTILIZER', '心连心', 96, 115, 20, 20, true],
  ['杂交玉米种子', '1kg', '袋', 'SEED', '登海', 28, 39, 200, 30, true],
  ['小麦种子 济麦22', '25kg', '袋', 'SEED', '鲁研', 80, 98, 0, 5, true],
  ['手动喷雾器', '16L', '个', 'TOOL', '卫士', 45, 68, 12, 3, true],
  ['园艺修枝剪', '8寸', '件', 'TOOL', '', 18, 29, 3, null, true],
  ['育肥猪饲料', '40kg', '袋', 'FEED', '大北农', 118, 142, 60, 10, true],
  ['蛋鸡饲料', '20kg', '袋', 'FEED', '正大', 62, 76, 8, 10, true],
  ['农用地膜', '1.2m×500m', '卷', 'OTHER', '', 55, 72, 30, 5, true],
  ['旧款杀菌剂', '200ml', '瓶', 'PESTICIDE', '', 9, 15, 0, 0, false],
  // A product whose price was never set: the service sends no price at all.
  ['散装谷子', '50kg', '公斤', 'SEED', '', null, null, 15, 5, true],
];

// name, phone, region, address, type, tags, balance, shop name
const CUSTOMERS = [
  ['王建国', '13900000011', '寿光市', '寿光市洛城街道东关村', '种植户', ['大棚蔬菜', '老客户'], 0, null],
  ['李秀英', '13900000012', '青州市', '青州市谭坊镇李家庄', '种植户', ['果园'], -320, null],
  ['陈志强', '13900000013', '昌乐县', '昌乐县五图街道', '经销商', ['批发'], 1500, '志强农资门市'],
  ['赵大勇', '13900000014', '寿光市', '寿光市孙家集街道', '养殖户', ['养猪'], 0, null],
  ['孙丽', '', '临朐县', '', '养殖户', [], 0, null],
  ['周海涛', '13900000016', '寒亭区', '寒亭区固堤街道', '合作社', ['合作社', '大客户'], 0, '海涛种植合作社'],
];

function sampleProducts(store, shopId, pictureKey, rows = PRODUCTS) {
  return rows.map(([name, spec, unit, category, brand, cost, sell, stock, alert, active], i) => {
    const at = iso(ago(30 - i));
    const product = {
      id: newId(), shopId, name, description: `${name}，${spec}装`, sellPrice: sell, unit, category,
      brand: brand || null, barcode: `69${String(1000000000 + i * 7919).slice(0, 11)}`,
      specification: spec, weight: null, costPrice: cost, stock, stockAlert: alert,
      imageUrl: i === 0 ? pictureKey : null, isActive: active, createdAt: at, updatedAt: at,
    };
    if (sell === null) delete product.sellPrice;
    store.products.set(product.id, product);
    return product;
  });
}

function sampleCustomers(store, shopId) {
  return CUSTOMERS.map(([name, phone, region, address, type, tags, balance, shopName], i) => {
    const at = ago(60 - i * 5);
    const customer = { id: newId(), shopId, name, phone, region, address, type, tags, balance, notes: '',
      createdAt: at, updatedAt: at };
    if (shopName) Object.assign(customer, { shopName, shopAddress: address });
    store.customers.set(customer.id, customer);
    return customer;
  });
}

function line(orderId, product, quantity, unitPrice = product.sellPrice) {
  return { id: newId(), orderId, productId: product.id, productName: product.name,
    spec: product.specification, unit: product.unit, quantity, unitPrice, costPrice: product.costPrice,
    subtotal: quantity * unitPrice, productImageUrl: product.imageUrl };
}

function addOrder(store, shopId, customer, at, status, paymentStatus, lines, extra = {}) {
  const id = newId();
  const items = lines.map(([product, quantity]) => line(id, product, quantity));
  const total = items.reduce((sum, item) => sum + item.subtotal, 0);
  const paid = paymentStatus === 'PAID' ? total : paymentStatus === 'PARTIAL' ? Math.round(total / 2) : 0;
  const order = {
    id, orderNumber: orderNumber(store, new Date(at)), shopId, customerId: customer.id,
    customerName: customer.name, customerPhone: customer.phone || null, address: customer.address || null,
    status, paymentStatus, totalAmount: total, paidAmount: paid, discount: 0, notes: '',
    deliveryDate: null, details: null, items, orderDate: iso(at), createdAt: iso(at), updatedAt: iso(at),
    ...extra,
  };
  store.orders.set(id, order);
  return order;
}

// The order with a full details document: two delivery batches, an add-on
// purchase, a return and a photographed paper receipt.
function detailsFor(order, products, receiptKey) {
  const [first, second] = order.items;
  return JSON.stringify({
    deliveryBatches: [
      { id: String(ago(3)), status: 'delivered', notes: '第一车', driverName: '王师傅', deliveryPerson: '王师傅',
        deliveryDate: iso(ago(3)).slice(0, 10), createdAt: iso(ago(3)),
        items: [{ productId: first.productId, productName: first.productName, quantity: 6, unit: first.unit }] },
      { id: String(ago(1)), status: 'pending', notes: '', driverName: null, deliveryDate: null,
        createdAt: iso(ago(1)),
        items: [{ productId: second.productId, productName: second.productName, quantity: second.quantity,
          unit: second.unit }] },
    ],
    restockRecords: [
      { id: String(ago(2)), orderId: order.id, createdAt: ago(2),
        items: [{ orderItemId: products[6].id, productName: products[6].name, quantity: 1, unit: products[6].unit,
          price: products[6].sellPrice }] },
    ],
    returnRecords: [
      { id: String(ago(1, 5)), createdAt: ago(1, 5), remark: '包装破损退回',
        items: [{ orderItemId: first.id, productName: first.productName, productId: first.productId, quantity: 1,
          unit: first.unit }], proofs: [] },
    ],
    paperReceipts: [{ id: String(ago(3, 2)), photoUri: receiptKey, description: '手写收据', uploadDate: ago(3, 2) }],
    signedBy: '王建国',
  });
}

function sampleOrders(store, shopId, products, customers, receiptKey) {
  const p = products;
  const c = customers;
  const big = addOrder(store, shopId, c[0], ago(4), 'SHIPPED', 'PARTIAL', [[p[2], 10], [p[3], 5]],
    { notes: '送到大棚东头', deliveryDate: iso(ago(3)).slice(0, 10) });
  big.details = detailsFor(big, products, receiptKey);
  addOrder(store, shopId, c[1], ago(0, 1), 'PENDING', 'UNPAID', [[p[0], 4], [p[1], 10]]);
  // Written by another of the service's clients: its payment status in that client's own words.
  addOrder(store, shopId, c[2], ago(0, 3), 'CONFIRMED', 'PARTIAL', [[p[4], 20]], { paymentStatus: 'partially_paid' });
  addOrder(store, shopId, c[3], ago(1), 'DELIVERED', 'PAID', [[p[8], 8]]);
  addOrder(store, shopId, c[5], ago(2), 'PROCESSING', 'PARTIAL', [[p[2], 30], [p[10], 4]]);
  addOrder(store, shopId, c[4], ago(6), 'COMPLETED', 'PAID', [[p[9], 3]]);
  addOrder(store, shopId, c[1], ago(9), 'CANCELLED', 'UNPAID', [[p[6], 1]]);
  addOrder(store, shopId, c[2], ago(12), 'RETURNED', 'PAID', [[p[5], 2]]);
}

function sampleMembers(store, shopId) {
  const staff = [['李会计', '13700000002', 'admin'], ['王师傅', '13700000003', 'delivery'],
    ['赵小工', '13700000004', 'staff']];
  return staff.map(([realName, phone, role]) => {
    const member = { id: newId(), shopId, userId: newId(), realName, phone, role, status: 'active' };
    store.members.set(member.id, member);
    return member;
  });
}

// One task in each of the service's five statuses.
function sampleTasks(store, shopId, driver) {
  const orders = [...store.orders.values()].filter((o) => o.shopId === shopId).slice(0, 3);
  const task = (number, status, ids, days) => ({
    id: newId(), taskNumber: number, shopId, orderIds: JSON.stringify(ids), batchIds: null,
    driverId: driver.userId, driverName: driver.realName, driverPhone: driver.phone,
    scheduledDate: iso(ago(days)).slice(0, 10), scheduledTime: '09:00', priority: 'normal', status,
    notes: '', batchItems: null, proofs: null, createdAt: ago(days + 1), updatedAt: ago(days),
    completedAt: status === 'completed' ? ago(days) : null, userId: driver.userId,
  });
  const tasks = [
    task('DT0001', 'completed', [orders[0].id], 3),
    task('DT0002', 'pending', orders.slice(1).map((o) => o.id), 0),
    task('DT0003', 'in_progress', [orders[1].id], 0),
    task('DT0004', 'draft', [], -1),
    task('DT0005', 'failed', [orders[2].id], 1),
  ];
  for (const t of tasks) store.tasks.set(t.id, t);
}

// Delivery slips photographed at the goods' arrival.
function sampleVouchers(store, shopId) {
  const keys = [`images/${shopId}/voucher-slip.png`, `images/${shopId}/voucher-invoice.png`];
  store.images.set(keys[0], { type: 'image/png', bytes: solidPng(60, 80, [250, 245, 220]) });
  store.images.set(keys[1], { type: 'image/png', bytes: solidPng(80, 60, [225, 235, 250]) });
  return keys;
}

function sampleStockRecords(store, shopId, products, operator, vouchers) {
  const entry = (product, type, quantity, before, days, extra = {}) => ({
    id: newId(), productId: product.id, productName: product.name, operationType: type, quantity,
    beforeQuantity: before, afterQuantity: type === 'DECREMENT' ? before - quantity : before + quantity,
    unit: product.unit, unitPrice: product.costPrice, totalAmount: quantity * product.costPrice,
    operatedBy: operator, reason: '', batchNumber: '', supplierName: '', note: '', voucherImages: [],
    timestamp: ago(days), shopId, ...extra,
  });
  store.stockRecords.push(
    entry(products[2], 'INCREMENT', 100, 20, 20, { supplierName: '金正大潍坊仓', batchNumber: 'B2026-11-01',
      reason: '进货', voucherImages: vouchers }),
    entry(products[4], 'INCREMENT', 150, 50, 15, { supplierName: '登海种业', reason: '进货' }),
    entry(products[1], 'DECREMENT', 15, 20, 5, { reason: '销售出库' }),
    entry(products[6], 'INCREMENT', 10, 2, 3, { supplierName: '卫士农机', batchNumber: 'B2026-12-07', reason: '补货',
      voucherImages: vouchers.slice(1) }),
    entry(products[9], 'INVENTORY', 0, 8, 2, { afterQuantity: 8, note: '月底盘点' }),
    // Stamped by an older till in seconds since 1970, not milliseconds.
    entry(products[10], 'INCREMENT', 20, 10, 25, { timestamp: Math.floor(ago(25) / 1000), reason: '旧系统导入' }),
  );
}

export function seedSample(store) {
  clearStore(store);
  const owner = createAccount(store, { ...SAMPLE_OWNER, displayName: '张店长', businessName: '丰收农资店',
    phone: '13800000001' });
  const shop = store.shops.get(owner.shopId);
  Object.assign(shop, { address: '寿光市幸福路 88 号', province: '山东省', city: '潍坊市', county: '寿光市',
    description: '专营化肥、农药、种子和农机具', phone: '0536-5550001' });
  const pictureKey = `products/${shop.id}/sample-green.png`;
  const receiptKey = `images/${shop.id}/receipt.png`;
  store.images.set(pictureKey, { type: 'image/png', bytes: solidPng(64, 64, [20, 184, 166]) });
  store.images.set(receiptKey, { type: 'image/png', bytes: solidPng(48, 64, [240, 240, 230]) });
  const products = sampleProducts(store, shop.id, pictureKey);
  const customers = sampleCustomers(store, shop.id);
  sampleOrders(store, shop.id, products, customers, receiptKey);
  const [, driver] = sampleMembers(store, shop.id);
  sampleTasks(store, shop.id, driver);
  sampleStockRecords(store, shop.id, products, owner.displayName, sampleVouchers(store, shop.id));

  const other = createAccount(store, { ...SAMPLE_OTHER, displayName: '刘老板', businessName: '刘记种子站',
    phone: '13800000002' });
  sampleProducts(store, other.shopId, null, PRODUCTS.slice(4, 6));
  return { owner, other };
}

// Replaces the owner's lists with generated ones, for benchmarks.
export function seedBulk(store, shopId, counts) {
  for (const map of [store.products, store.customers, store.orders]) {
    for (const [id, record] of map) if (record.shopId === shopId) map.delete(id);
  }
  const categories = ['PESTICIDE', 'FERTILIZER', 'SEED', 'TOOL', 'FEED', 'OTHER'];
  const products = [];
  for (let i = 0; i < (counts.products ?? 0); i += 1) {
    const at = iso(ago(i % 365, i % 24));
    const product = { id: newId(), shopId, name: `商品${i + 1}`, description: `批量商品 ${i + 1}`,
      sellPrice: 10 + (i % 90), unit: '袋', category: categories[i % 6], brand: `品牌${i % 40}`,
      barcode: String(6900000000000 + i), specification: `${(i % 20) + 1}kg`, weight: null,
      costPrice: 8 + (i % 80), stock: i % 50, stockAlert: 5, imageUrl: null, isActive: i % 97 !== 0,
      createdAt: at, updatedAt: at };
    store.products.set(product.id, product);
    products.push(product);
  }
  const customers = [];
  for (let i = 0; i < (counts.customers ?? 0); i += 1) {
    const at = ago(i % 365, i % 24);
    const customer = { id: newId(), shopId, name: `客户${i + 1}`, phone: `139${String(i).padStart(8, '0')}`,
      region: `区县${i % 30}`, address: `第${i % 30}村${i}号`, type: '种植户', tags: ['批量'], balance: 0,
      notes: '', createdAt: at, updatedAt: at };
    store.customers.set(customer.id, customer);
    customers.push(customer);
  }
  for (let i = 0; i < (counts.orders ?? 0); i += 1) {
    const customer = customers[i % Math.max(customers.length, 1)] ?? { id: null, name: '散客' };
    const lines = products.length === 0 ? [] : Array.from({ length: 1 + (i % 3) },
      (_, k) => [products[(i * 7 + k) % products.length], 1 + (k % 4)]);
    const statuses = ['PENDING', 'CONFIRMED', 'SHIPPED', 'DELIVERED', 'COMPLETED'];
    addOrder(store, shopId, customer, ago(i % 365, i % 24), statuses[i % 5], ['UNPAID', 'PARTIAL', 'PAID'][i % 3],
      lines);
  }
  return { products: products.length, customers: customers.length, orders: counts.orders ?? 0 };
}
