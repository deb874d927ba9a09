import { formatMoney } from '../format/money';
import { headerFields, linePicture, printTime, restockItemAmount, returnItemAmount, settlement, today } from './fields';
import { html } from './html';
import { customerPairs, documentPage, fieldGrid, footer, heading, notesBlock, picture, signatureLines } from './page';
import type { PrintData } from './printData';
import { qrBlock } from './qrBlock';

export const SALES_VOUCHER_TITLE = '销售凭证';

/** The sales voucher: lines with pictures, the settlement, what was added and returned, what is paid and due. */
export async function buildSalesVoucherHtml(data: PrintData): Promise<string> {
  const f = headerFields(data);
  const s = settlement(data);
  const qr = await qrBlock(data.order.id);
  const lines = data.items.map(
    (line) => html`<tr><td>${picture(linePicture(data, line))}</td>
      <td>${line.product_name}${line.spec ? html`<br><small>${line.spec}</small>` : ''}</td>
      <td class="num">${line.quantity} ${line.unit ?? ''}</td><td class="num">${formatMoney(line.unit_price)}</td>
      <td class="num">${formatMoney(line.subtotal)}</td></tr>`,
  );
  const restocks = data.restockRecords.flatMap((record) =>
    (record.items ?? []).map(
      (item) => html`<tr><td>${item.productName}</td><td class="num">${item.quantity} ${item.unit}</td>
        <td class="num">${formatMoney(item.price)}</td><td class="num">${formatMoney(restockItemAmount(item))}</td></tr>`,
    ),
  );
  const returns = data.returnRecords.flatMap((record) =>
    (record.items ?? []).map(
      (item) => html`<tr><td>${item.productName ?? '未知商品'}</td><td class="num">-${item.quantity} ${item.unit ?? ''}</td>
        <td class="num">-${formatMoney(returnItemAmount(data, item))}</td></tr>`,
    ),
  );
  const body = html`${heading(SALES_VOUCHER_TITLE, f)}${fieldGrid(customerPairs(f))}
    <div class="box">
      <div class="row"><span>原单金额</span><span>${formatMoney(s.original)}</span></div>
      <div class="row"><span>加购金额</span><span>${formatMoney(s.restock)}</span></div>
      <div class="row"><span>退货金额</span><span>${formatMoney(s.returned)}</span></div>
      <div class="row strong"><span>订单总合计</span><span>${formatMoney(s.grandTotal)}</span></div>
    </div>
    <table><thead><tr><th></th><th>商品</th><th class="num">数量</th><th class="num">单价</th><th class="num">小计</th></tr></thead>
      <tbody>${lines}</tbody></table>
    ${restocks.length > 0 && html`<h3>加购明细</h3><table><thead><tr><th>商品</th><th class="num">数量</th><th class="num">单价</th><th class="num">金额</th></tr></thead><tbody>${restocks}</tbody></table>`}
    ${returns.length > 0 && html`<h3>退货明细</h3><table><thead><tr><th>商品</th><th class="num">数量</th><th class="num">金额</th></tr></thead><tbody>${returns}</tbody></table>`}
    <div class="box"><div class="row strong"><span>已付：${formatMoney(data.paid)}</span>
      ${data.unpaid > 0 && html`<span class="due">待收：${formatMoney(data.unpaid)}</span>`}</div></div>
    ${signatureLines(today())}${notesBlock(f.notes)}${footer(qr, printTime())}`;
  return documentPage(SALES_VOUCHER_TITLE, body);
}

