import { Modal } from '../../core/ui/Modal';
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
  return (
    <Modal title="商品汇总" onClose={onClose} closeOnBackdrop width="max-w-md">
      <p className="mb-2 text-sm text-slate-500 dark:text-slate-400">已选 {orderCount} 笔订单的商品合计</p>
      <ul className="divide-y divide-slate-100 dark:divide-slate-800">
        {rows.map((row) => (
          <li key={row.name} className="flex items-center justify-between gap-4 py-2.5 text-sm">
            <span className="min-w-0 truncate text-slate-700 dark:text-slate-200">{row.name}</span>
            <span className="shrink-0 font-bold text-slate-900 dark:text-slate-50">
              {quantityText(row.qty)} {row.unit}
            </span>
          </li>
        ))}
      </ul>
    </Modal>
  );
}
