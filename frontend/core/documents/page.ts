// The A4 page around each order document and the blocks that all three print
// the same way. The rules apply inside the document's own element only, since
// the image export lays the document out inside the application's page.
import { PRINT_FONT_FAMILY } from '../print/printFonts';
import { html, Markup } from './html';
import type { HeaderFields } from './fields';

const STYLE = `
  @page { size: A4; margin: 12mm; }
  .doc, .doc * { box-sizing: border-box; }
  body { margin: 0; }
  .doc { max-width: 760px; margin: 0 auto; font-family: ${PRINT_FONT_FAMILY};
    color: #1e293b; font-size: 13px; line-height: 1.5; background: #fff; }
  .doc .head { display: flex; justify-content: space-between; align-items: flex-end; border-bottom: 2px solid #0f766e; padding-bottom: 8px; }
  .doc .shop { font-size: 20px; font-weight: 800; color: #0f766e; }
  .doc .title { font-size: 22px; font-weight: 800; letter-spacing: 4px; }
  .doc .number { font-size: 12px; color: #475569; text-align: right; }
  .doc .fields { display: grid; grid-template-columns: 1fr 1fr; gap: 4px 24px; margin: 12px 0; }
  .doc .fields .label { color: #64748b; }
  .doc table { width: 100%; border-collapse: collapse; margin: 8px 0; }
  .doc th, .doc td { border-bottom: 1px solid #e2e8f0; padding: 6px 4px; text-align: left; vertical-align: middle; }
  .doc th { background: #f1f5f9; font-weight: 700; font-size: 12px; }
  .doc td.num, .doc th.num { text-align: right; white-space: nowrap; }
  .doc .pic { width: 40px; height: 40px; object-fit: cover; border-radius: 6px; background: #f1f5f9; }
  .doc .box { border: 1px solid #cbd5e1; border-radius: 8px; padding: 10px 12px; margin: 10px 0; }
  .doc .row { display: flex; justify-content: space-between; padding: 2px 0; }
  .doc .strong { font-weight: 800; font-size: 15px; }
  .doc .due { color: #dc2626; font-weight: 800; }
  .doc .settled { color: #16a34a; font-weight: 800; }
  .doc h3 { font-size: 14px; margin: 14px 0 4px; }
  .doc .tiles { display: grid; grid-template-columns: repeat(4, 1fr); gap: 10px; margin: 10px 0; }
  .doc .tile { border: 1px solid #e2e8f0; border-radius: 8px; padding: 8px; text-align: center; }
  .doc .tile img { width: 100%; height: 110px; object-fit: cover; border-radius: 6px; background: #f1f5f9; }
  .doc .tile .name { font-weight: 700; margin-top: 4px; }
  .doc .tile .qty { font-size: 16px; font-weight: 800; color: #0f766e; }
  .doc .notes { background: #f8fafc; border-radius: 8px; padding: 8px 12px; margin: 10px 0; white-space: pre-wrap; }
  .doc .sign { display: flex; gap: 24px; margin-top: 20px; }
  .doc .sign > div { flex: 1; }
  .doc .sign .line { border-bottom: 1px solid #334155; height: 28px; }
  .doc .sign .boxed { border: 1px solid #334155; border-radius: 6px; height: 70px; padding: 4px 8px; color: #64748b; }
  .doc .foot { display: flex; justify-content: space-between; align-items: flex-end; margin-top: 18px; color: #64748b; font-size: 11px; }
  .doc .qr { text-align: center; font-size: 11px; color: #475569; }
`;

/** A whole HTML document titled `title`. */
export function documentPage(title: string, body: Markup): string {
  return html`<!DOCTYPE html><html lang="zh-CN"><head><meta charset="UTF-8"><title>${title}</title><style>${new Markup(STYLE)}</style></head><body><div class="doc">${body}</div></body></html>`.text;
}

// A picture that cannot be loaded leaves an empty square rather than a broken image.
export const picture = (url: string, className = 'pic') =>
  url ? html`<img class="${className}" src="${url}" alt="" onerror="this.style.visibility='hidden'">` : html`<div class="${className}"></div>`;

export function heading(title: string, fields: HeaderFields): Markup {
  return html`<div class="head"><div><div class="shop">${fields.shopName}</div><div class="title">${title}</div></div>
    <div class="number">NO. ${fields.orderNumber}<br>${fields.date}</div></div>`;
}

export function fieldGrid(pairs: [string, string][]): Markup {
  return html`<div class="fields">${pairs.map(([label, value]) => html`<div><span class="label">${label}：</span>${value}</div>`)}</div>`;
}

/** The fields every document shows under its heading. */
export const customerPairs = (f: HeaderFields): [string, string][] => [
  ['客户', f.customer],
  ['电话', f.phone],
  ['地址', f.address],
  ['日期', f.date],
  ['销售员', f.salesperson || '—'],
];

export const notesBlock = (notes: string) => (notes ? html`<div class="notes">备注：${notes}</div>` : html``);

export const signatureLines = (date: string) => html`<div class="sign">
  <div>客户签字：<div class="line"></div></div><div>经手人签字：<div class="line"></div></div><div>日期：${date}<div class="line"></div></div></div>`;

export const footer = (qr: Markup, printedAt: string) =>
  html`<div class="foot"><div>打印时间：${printedAt}</div>${qr}</div>`;
