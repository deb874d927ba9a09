#!/usr/bin/env node
// A keystroke in the searches of the order list, the product list, the
// inventory's stock list and the billing form's product grid, in the real
// window (Xvfb, the test executable, the stand-in) for a shop of 10,000
// products, 10,000 orders and 2,000 customers, signed in and with the pull
// written back. Keys are real X key events; each is timed from its keydown to
// the end of the frame that paints the changed list (bench/lib/window-keys.mjs).
// Every key of a round changes what the list shows; the first round of each
// search is not counted (it lays out each glyph once).
// Prints median / p90 / max; asserts nothing (target: < 16 ms median, < 25 ms p90).
//
//   unshare -n sh -c 'ip link set lo up && SORV_BUILD_DIR=build exec node bench/window_search.mjs [rounds, default 7] [search names...]'

import { changeOf, detailLine, figureLine, loadLine, openShopWindow } from './lib/window-keys.mjs';

const ROUNDS = Number(process.argv[2] ?? 7);
const ONLY = process.argv.slice(3);
const SHOP = { products: 10000, orders: 10000, customers: 2000 };
const TARGET = '< 16 / 25 ms';

// Narrowed down to a handful of records and widened back to the whole list.
const TYPED = ['1', '2', '3', '4', 'BackSpace', 'BackSpace', 'BackSpace', 'BackSpace'];

// What each search shows: the page's count line, where it has one, and the drawn rows' text.
const shownText = (list) =>
  `(document.querySelector('header p')?.textContent ?? '') + '|' + (document.querySelector(${JSON.stringify(list)})?.textContent ?? '')`;

const SEARCHES = [
  { name: 'orders', label: 'order list search keystroke', nav: 'orders', field: '搜索客户、备注...', list: '[aria-label="订单列表"]' },
  { name: 'products', label: 'product list search keystroke', nav: 'products', field: '搜索商品名称、规格、品牌...', list: '[aria-label="商品列表"]' },
  { name: 'inventory', label: 'inventory search keystroke', nav: 'inventory', field: '搜索商品...', list: '[aria-label="库存列表"]' },
  {
    name: 'billing',
    label: 'billing form product search keystroke',
    nav: 'orders',
    then: (hands) => hands.click('button', '新建订单'),
    field: '搜索商品名称或规格 (F2)...',
    // The grid of at most 20 tiles, or its "没有找到匹配的商品".
    list: 'main',
  },
];

const shop = await openShopWindow(SHOP);
try {
  console.log(`window_search: ${SHOP.products} products, ${SHOP.orders} orders, ${SHOP.customers} customers; ` +
    `${ROUNDS} rounds of ${TYPED.length} keys after one not counted`);
  console.log(`  ${loadLine()} at the start`);
  for (const search of SEARCHES.filter((s) => ONLY.length === 0 || ONLY.includes(s.name))) {
    await shop.hands.click(`[data-nav-id="${search.nav}"]`);
    await search.then?.(shop.hands);
    const field = `input[placeholder="${search.field}"]`;
    await shop.keys.focus(field);
    const condition = changeOf(shownText(search.list));
    await shop.keys.series(TYPED, condition);
    const timings = await shop.keys.series(TYPED, condition, { rounds: ROUNDS });
    console.log(figureLine(search.label, timings, { target: TARGET }));
    console.log(detailLine(timings));
  }
  console.log(`  ${loadLine()} at the end`);
} finally {
  await shop.stop();
}
