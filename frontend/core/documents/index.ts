export { buildDeliveryNoteHtml, DELIVERY_NOTE_TITLE } from './deliveryNote';
export { buildSalesVoucherHtml, SALES_VOUCHER_TITLE } from './salesVoucher';
export { buildStatementHtml, STATEMENT_TITLE } from './statement';
export { DEFAULT_SHOP_NAME } from './fields';
export { escapeHtml } from './html';
export type { PrintData } from './printData';
export { orderPageUrl } from './qrBlock';
