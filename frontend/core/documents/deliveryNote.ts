import { formatMoney } from '../format/money';
import { headerFields, linePicture, printTime, today } from './fields';
import { html } from './html';
import { customerPairs, documentPage, fieldGrid, footer, heading, picture } from './page';
import type { PrintData } from './printData';
import { qrBlock } from './qrBlock';

export const DELIVERY_NOTE_TITLE = '送货单';

/** The delivery note: the goods as picture tiles without prices, what is still owed, signature boxes. */
export async function buildDeliveryNoteHtml(data: PrintData): Promise<string> {
  const f = headerFields(data);
  const qr = await qrBlock(data.order.id);
  const owed = data.unpaid > 0;
  const tiles = data.items.map(
    (line) => html`<div class="tile">${picture(linePicture(data, line))}<div class="name">${line.product_name}</div>
      ${line.spec ? html`<div><small>${line.spec}</small></div>` : ''}<div class="qty">× ${line.quantity} ${line.unit ?? ''}</div></div>`,
  );
  const body = html`${heading(DELIVERY_NOTE_TITLE, f)}${fieldGrid(customerPairs(f))}
    <div class="box">${owed ? html`<span class="due">待收 ${formatMoney(data.unpaid)}</span>` : html`<span class="settled">已结清</span>`}</div>
    <div class="tiles">${tiles}</div>
    <div class="row"><span>共 ${data.items.length} 种商品</span>${owed && html`<span class="due">欠款：${formatMoney(data.unpaid)}</span>`}</div>
    <div class="sign"><div class="boxed">送货人签字</div><div class="boxed">收货人签字</div><div class="boxed">日期：${today()}</div></div>
    ${footer(qr, printTime())}`;
  return documentPage(DELIVERY_NOTE_TITLE, body);
}
