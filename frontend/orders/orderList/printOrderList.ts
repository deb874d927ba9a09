// The order list on paper: one table row per order, with the sum of the totals.

import type { Customer, Order } from '../../core/api/types';
import { formatDate } from '../../core/format/dates';
import { formatMoney, fromFen, sumFen } from '../../core/format/money';
import { escapeHtml } from '../../core/print/escapeHtml';
import { PRINT_FONT_FAMILY } from '../../core/print/printFonts';
import { printInFrame } from '../../core/print/printInFrame';
import { ORDER_STATUS_STYLES, PAYMENT_STATUS_STYLES, badgeStyle } from './orderStyles';
import { createdTime } from './shownOrders';

const STYLE = `
body { font-family: ${PRINT_FONT_FAMILY}; padding: 20px; }
table { width: 100%; border-collapse: collapse; }
th, td { border: 1px solid #ddd; padding: 6px 10px; font-size: 12px; }
th { background: #f5f5f5; }
tfoot td { font-weight: bold; background: #f0fdf4; }
.amount { text-align: right; }
`;

function row(order: Order, customers: ReadonlyMap<string, Customer>): string {
  const name = customers.get(order.customer_id)?.name || order.customer_name || '未知';
  // The printed list names every order by its id, also those that have an order number.
  const cells = [
    name,
    String(order.id ?? '').slice(0, 8).toUpperCase(),
    formatDate(createdTime(order), 'YYYY-MM-DD'),
    badgeStyle(ORDER_STATUS_STYLES, order.status).label,
    badgeStyle(PAYMENT_STATUS_STYLES, order.payment_status).label,
  ].map((text) => `<td>${escapeHtml(text)}</td>`);
  cells.push(`<td class="amount">${escapeHtml(formatMoney(order.total_amount))}</td>`);
  cells.push(`<td class="amount">${escapeHtml(formatMoney(order.paid_amount))}</td>`);
  return `<tr>${cells.join('')}</tr>`;
}

/** The whole printed page of the given orders, in the given order. */
export function orderListHtml(orders: readonly Order[], customers: readonly Customer[]): string {
  const byId = new Map<string, Customer>();
  for (const c of customers) if (!byId.has(c.id)) byId.set(c.id, c);
  const sum = fromFen(sumFen(orders.map((o) => o.total_amount)));
  const head = ['客户', '订单号', '日期', '状态', '付款', '总额', '已付']
    .map((label, i) => `<th${i >= 5 ? ' class="amount"' : ''}>${label}</th>`)
    .join('');
  return `<!DOCTYPE html>
<html>
<head>
<meta charset="UTF-8">
<title>订单列表</title>
<style>${STYLE}</style>
</head>
<body>
<h2>订单列表（共 ${orders.length} 条）</h2>
<table>
<thead><tr>${head}</tr></thead>
<tbody>
${orders.map((o) => row(o, byId)).join('\n')}
</tbody>
<tfoot><tr><td colspan="5">合计</td><td class="amount">${escapeHtml(formatMoney(sum))}</td><td></td></tr></tfoot>
</table>
</body>
</html>`;
}

/** Prints the orders as a table through the print dialog of a hidden frame. */
export function printOrderList(orders: readonly Order[], customers: readonly Customer[]): void {
  printInFrame(orderListHtml(orders, customers), { placement: 'hidden', printAfterMs: 0, removeAfterMs: 2000 });
}
