import { memo } from 'react';
import clsx from 'clsx';
import { Package, TriangleAlert } from 'lucide-react';
import type { Product } from '../core/api/types';
import { stockOf, stockRowMark, type StockState } from './stock';

export const STOCK_ROW_HEIGHT = 80;

const TILE: Record<StockState, string> = {
  out: 'bg-red-100 text-red-600 dark:bg-red-900/40 dark:text-red-300',
  low: 'bg-orange-100 text-orange-600 dark:bg-orange-900/40 dark:text-orange-300',
  normal: 'bg-teal-100 text-teal-600 dark:bg-teal-900/40 dark:text-teal-300',
};
const FIGURE: Record<StockState, string> = {
  out: 'text-red-600 dark:text-red-400',
  low: 'text-orange-500 dark:text-orange-400',
  normal: 'text-teal-600 dark:text-teal-400',
};
// One element per icon for every row, so a row drawn for another product leaves its icon as it is.
const WARNING_ICON = <TriangleAlert size={18} aria-hidden />;
const ICON: Record<StockState, JSX.Element> = { out: WARNING_ICON, low: WARNING_ICON, normal: <Package size={18} aria-hidden /> };
const WORD: Record<StockState, string> = { out: '断货', low: '低库存', normal: '' };

export interface StockEdit {
  id: string;
  text: string;
}

// The handlers take the row's product or id and are the same for every row, so that a row whose
// product and edit text stay is not drawn again at a keystroke in the search.
interface StockRowProps {
  product: Product;
  /** The text of the row's number field while the row is in edit mode. */
  editText: string | null;
  onEdit: (product: Product) => void;
  onText: (id: string, text: string) => void;
  onSave: (id: string, text: string) => void;
  onCancel: () => void;
}

export const StockRow = memo(function StockRow({ product, editText, onEdit, onText, onSave, onCancel }: StockRowProps) {
  const mark = stockRowMark(product);
  const unit = product.unit ?? '';
  return (
    <div className="item-row h-full" data-product-id={product.id}>
      <div className={clsx('flex h-11 w-11 shrink-0 items-center justify-center rounded-2xl', TILE[mark])}>
        {ICON[mark]}
      </div>
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-bold text-slate-900 dark:text-slate-50">{product.name}</p>
        <p className="truncate text-xs text-slate-500 dark:text-slate-400">
          {product.spec || '—'} · 预警线 {product.stock_alert ?? 0}
          {unit}
        </p>
      </div>
      {editText === null ? (
        <>
          <p className={clsx('shrink-0 text-right', FIGURE[mark])}>
            <span className="text-lg font-extrabold" data-testid="stock-figure">{stockOf(product)}</span>
            <span className="ml-1 text-xs">{product.unit || '件'}</span>
            {WORD[mark] && <span className="ml-2 text-xs font-bold">{WORD[mark]}</span>}
          </p>
          <button type="button" className="btn-ghost shrink-0 text-sm" onClick={() => onEdit(product)}>
            调整
          </button>
        </>
      ) : (
        <div className="flex shrink-0 items-center gap-2">
          <input
            type="number"
            aria-label={`${product.name} 库存`}
            autoFocus
            className="input-field w-28 py-2"
            value={editText}
            onChange={(event) => onText(product.id, event.target.value)}
            onKeyDown={(event) => {
              // The number field's own keys (arrows step the value) are not the list's row moves.
              if (event.key !== 'Tab') event.stopPropagation();
              if (event.key === 'Enter') onSave(product.id, editText);
              else if (event.key === 'Escape') onCancel();
            }}
          />
          <button type="button" className="btn-primary px-4 py-2 text-xs" onClick={() => onSave(product.id, editText)}>
            保存
          </button>
          <button type="button" className="btn-ghost text-sm" onClick={onCancel}>
            取消
          </button>
        </div>
      )}
    </div>
  );
});
