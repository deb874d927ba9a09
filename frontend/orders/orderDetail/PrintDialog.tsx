import { Download, FileText, Layers, Printer, Truck } from 'lucide-react';
import { buildDeliveryNoteHtml, buildSalesVoucherHtml, buildStatementHtml, type PrintData } from '../../core/documents';
import { Modal } from '../../core/ui/Modal';

export interface OrderDocument {
  title: string;
  text: string;
  icon: typeof FileText;
  tone: string;
  printLabel: string;
  build: (data: PrintData) => Promise<string>;
  /** The saved image's name starts with it. */
  prefix: string;
}

export const ORDER_DOCUMENTS: OrderDocument[] = [
  { title: '销售凭证', text: '含商品图片、结算汇总、签名区', icon: FileText, tone: 'bg-teal-50 text-teal-600', printLabel: '打印小票', build: buildSalesVoucherHtml, prefix: '销售凭证' },
  { title: '送货单', text: '商品大图网格、欠款金额、签名框', icon: Truck, tone: 'bg-blue-50 text-blue-600', printLabel: '打印单据', build: buildDeliveryNoteHtml, prefix: '送货单' },
  { title: '财务对账单', text: '含加购/退货汇总、已付/待收金额', icon: Layers, tone: 'bg-indigo-50 text-indigo-600', printLabel: '打印账单', build: buildStatementHtml, prefix: '对账单' },
];

/** The saved image's name: the document's prefix and the first 8 characters of the order id as they are. */
export const imageName = (doc: OrderDocument, orderId: string) => `${doc.prefix}-${orderId.slice(0, 8)}`;

interface PrintDialogProps {
  onClose: () => void;
  useCustomerShopName: boolean;
  onSwitch: (on: boolean) => void;
  exporting: boolean;
  onPrint: (doc: OrderDocument) => void;
  onExport: (doc: OrderDocument) => void;
}

export function PrintDialog({ onClose, useCustomerShopName, onSwitch, exporting, onPrint, onExport }: PrintDialogProps) {
  return (
    <Modal title="选择操作" subtitle="PRINT OR EXPORT" onClose={onClose} closeOnBackdrop>
      <div className="mb-4 rounded-2xl bg-slate-50 p-4 dark:bg-slate-800">
        <p className="label-tag">参数配置</p>
        <label className="mt-2 flex cursor-pointer items-center justify-between text-sm font-semibold">
          显示客户店铺名称 / 地址
          <input type="checkbox" role="switch" className="h-5 w-9 accent-teal-600" checked={useCustomerShopName}
            onChange={(e) => onSwitch(e.target.checked)} />
        </label>
        <p className="mt-1 text-xs text-slate-400">默认打印联系人姓名，开启后打印门店名</p>
      </div>
      <div className="flex flex-col gap-3">
        {ORDER_DOCUMENTS.map((doc) => (
          <div key={doc.prefix} className="rounded-2xl border border-slate-100 p-4 dark:border-slate-800" data-testid="document-card">
            <div className="flex items-center gap-3">
              <div className={`flex h-10 w-10 items-center justify-center rounded-xl ${doc.tone}`}><doc.icon size={18} /></div>
              <div>
                <p className="font-bold">{doc.title}</p>
                <p className="text-xs text-slate-400">{doc.text}</p>
              </div>
            </div>
            <div className="mt-3 grid grid-cols-2 gap-2">
              <button type="button" className="btn-secondary" onClick={() => onPrint(doc)}><Printer size={15} />{doc.printLabel}</button>
              <button type="button" className="btn-ghost" disabled={exporting} onClick={() => onExport(doc)}>
                <Download size={15} />{exporting ? '生成中...' : '存为图片'}
              </button>
            </div>
          </div>
        ))}
      </div>
    </Modal>
  );
}
