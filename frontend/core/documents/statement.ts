import { ORDER_STATUS_LABELS, PAYMENT_STATUS_LABELS } from '../api/types';
import { formatMoney } from '../format/money';
import { headerFields, printTime, settlement, today } from './fields';
import { html } from './html';
import { customerPairs, documentPage, fieldGrid, footer, heading, notesBlock, signatureLines } from './page';
import type { PrintData } from './printData';
import { qrBlock } from './qrBlock';

export const STATEMENT_TITLE = '对账单';

const label = <K extends string>(labels: Record<K, string>, value: unknown) =>
  labels[value as K] ?? String(value ?? '—');

/** The statement: status and payment, the priced lines, the settlement and what is paid and due. */
export async function buildStatementHtml(data: PrintData): Promise<string> {
  const f = headerFields(data);
  const s = settlement(data);
  const qr = await qrBlock(data.order.id);
  const lines = data.items.map(
    (line) => html`<tr><td>${line.product_name}${line.spec ? html` <small>${line.spec}</small>` : ''}</td>
      <td class="num">${line.quantity} ${line.unit ?? ''}</td><td class="num">${formatMoney(line.unit_price)}</td>
      <td class="num">${formatMoney(line.subtotal)}</td></tr>`,
  );
  const body = html`${heading(STATEMENT_TITLE, f)}
    ${fieldGrid([...customerPairs(f), ['订单状态', label(ORDER_STATUS_LABELS, data.order.status)],
      ['付款状态', label(PAYMENT_STATUS_LABELS, data.order.payment_status)]])}
    <table><thead><tr><th>商品</th><th class="num">数量</th><th class="num">单价</th><th class="num">小计</th></tr></thead>
      <tbody>${lines}</tbody></table>
    <div class="box">
      <div class="row"><span>原单金额</span><span>${formatMoney(s.original)}</span></div>
      ${s.restock > 0 && html`<div class="row"><span>加购金额</span><span>+${formatMoney(s.restock)}</span></div>`}
      ${s.returned > 0 && html`<div class="row"><span>退货金额</span><span>-${formatMoney(s.returned)}</span></div>`}
      <div class="row strong"><span>订单总合计</span><span>${formatMoney(s.grandTotal)}</span></div>
      <div class="row"><span>已付款：</span><span>${formatMoney(data.paid)}</span></div>
      ${data.unpaid > 0 && html`<div class="row due"><span>待收款：</span><span>${formatMoney(data.unpaid)}</span></div>`}
    </div>
    ${notesBlock(f.notes)}${signatureLines(today())}${footer(qr, printTime())}`;
  return documentPage(STATEMENT_TITLE, body);
}
