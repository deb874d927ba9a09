import QRCode from 'qrcode';
import { ORDER_PAGE_BASE_URL } from '../api/config';
import { html, type Markup } from './html';

/** The address of an order's public page. */
export const orderPageUrl = (orderId: string) => `${ORDER_PAGE_BASE_URL}/${encodeURIComponent(orderId)}`;

/** The QR code of the order's public page with its caption; nothing when the image cannot be made. */
export async function qrBlock(orderId: string): Promise<Markup> {
  let image: string;
  try {
    image = await QRCode.toDataURL(orderPageUrl(orderId), { margin: 1, width: 180, errorCorrectionLevel: 'M' });
  } catch {
    return html``;
  }
  return html`<div class="qr"><img src="${image}" alt="" width="90" height="90"><div>扫码查看电子版</div></div>`;
}
