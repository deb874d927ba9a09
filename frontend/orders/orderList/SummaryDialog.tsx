import { useEffect } from 'react';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';
import type { SummaryRow } from './summarizeOrderItems';

interface SummaryDialogProps {
  orderCount: number;
  rows: readonly SummaryRow[];
  onClose: () => void;
}

// Sums of fractional quantities carry float noise (0.1 + 0.2); two decimals are all a quantity has.
const quantityText = (qty: number) => String(Math.round(qty * 100) / 100);

/** "商品汇总": the products of the selected orders added up. */
export function SummaryDialog({ orderCount, rows, onClose }: SummaryDialogProps) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  // Into the body: the page's entrance animation makes it the frame of anything fixed inside it.
  return createPortal(
    <div
      className="fixed inset-0 z-[8000] flex animate-fade-in items-center justify-center bg-slate-950/50 p-6"
      onClick={onClose}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="order-summary-title"
        className="flex max-h-[80vh] w-full max-w-md flex-col rounded-3xl bg-white p-6 shadow-2xl dark:bg-slate-900"
        onClick={(event) => event.stopPropagation()}
      >
        <div className="mb-1 flex items-center justify-between">
          <h2 id="order-summary-title" className="text-lg font-extrabold text-slate-900 dark:text-slate-50">
            商品汇总
          </h2>
          <button type="button" aria-label="关闭" className="btn-ghost px-2" onClick={onClose}>
            <X size={16} />
          </button>
        </div>
        <p className="mb-4 text-sm text-slate-500 dark:text-slate-400">已选 {orderCount} 笔订单的商品合计</p>
        <ul className="min-h-0 flex-1 divide-y divide-slate-100 overflow-y-auto dark:divide-slate-800">
          {rows.map((row) => (
            <li key={row.name} className="flex items-center justify-between gap-4 py-2.5 text-sm">
              <span className="min-w-0 truncate text-slate-700 dark:text-slate-200">{row.name}</span>
              <span className="shrink-0 font-bold text-slate-900 dark:text-slate-50">
                {quantityText(row.qty)} {row.unit}
              </span>
            </li>
          ))}
        </ul>
      </div>
    </div>,
    document.body,
  );
}
