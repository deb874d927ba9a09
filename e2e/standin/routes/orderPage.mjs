// The public page of an order under "/order/<id>", which the printed
// documents' QR code opens: what a customer sees without signing in.

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
const escape = (value) => String(value ?? '').replace(/[&<>"']/g, (c) => ESCAPES[c]);

function page(title, body) {
  return `<!DOCTYPE html><html lang="zh-CN"><head><meta charset="UTF-8"><title>${escape(title)}</title></head><body>${body}</body></html>`;
}

function orderPage(store, { params }) {
  const order = store.orders.get(params.id);
  if (!order) {
    return { status: 404, type: 'text/html; charset=utf-8', bytes: page('订单不存在', '<h1>订单不存在</h1>') };
  }
  const shop = store.shops.get(order.shopId);
  const lines = (order.items ?? [])
    .map((item) => `<li>${escape(item.productName)} × ${escape(item.quantity)} ${escape(item.unit)}</li>`)
    .join('');
  const body = `<h1>${escape(shop?.name ?? '')} 电子订单</h1><p>订单号：${escape(order.orderNumber)}</p>` +
    `<p>客户：${escape(order.customerName)}</p><ul>${lines}</ul><p>合计：¥${Number(order.totalAmount).toFixed(2)}</p>`;
  return { status: 200, type: 'text/html; charset=utf-8', bytes: page(`订单 ${order.orderNumber}`, body) };
}

export function orderPageRoutes(root) {
  root('GET', '/order/:id', orderPage, { open: true });
}
