import { memo } from 'react';
import { Minus, Plus } from 'lucide-react';
import { formatMoney } from '../../core/format/money';
import { typedPrice, typedQuantity, type CartLine } from './cart';

interface CartLineRowProps {
  line: CartLine;
  onQuantity: (productId: string, quantity: number) => void;
  onPrice: (productId: string, price: number) => void;
}

const SMALL_FIELD =
  'rounded-lg border border-slate-200 bg-white px-1.5 py-1 text-center text-sm text-slate-800 outline-none focus:border-teal-500 dark:border-slate-700 dark:bg-slate-800/60 dark:text-slate-100';

export const CartLineRow = memo(function CartLineRow({ line, onQuantity, onPrice }: CartLineRowProps) {
  const { productId: id } = line;
  return (
    <li data-cart-line={id} className="rounded-2xl border border-slate-100 bg-white/60 p-3 dark:border-slate-700/60 dark:bg-slate-800/40">
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="truncate text-sm font-bold text-slate-800 dark:text-slate-100">{line.productName}</p>
          <p className="truncate text-xs text-slate-400">{line.spec || '默认规格'}</p>
        </div>
        <p className="shrink-0 text-sm font-extrabold text-slate-800 dark:text-slate-100">{formatMoney(line.subtotal)}</p>
      </div>
      <div className="mt-2 flex items-center justify-between gap-3">
        <label className="flex items-center gap-1 text-xs text-slate-500">
          单价 ¥
          <input
            type="number"
            min={0}
            step={0.01}
            aria-label={`${line.productName} 单价`}
            className={`${SMALL_FIELD} w-24 text-right`}
            value={line.unitPrice}
            onChange={(e) => onPrice(id, typedPrice(e.target.value))}
          />
        </label>
        <div className="flex items-center gap-1">
          <button
            type="button"
            aria-label="减少"
            className="flex h-7 w-7 items-center justify-center rounded-lg bg-slate-100 text-slate-600 hover:bg-slate-200 dark:bg-slate-700 dark:text-slate-200"
            onClick={() => onQuantity(id, line.quantity - 1)}
          >
            <Minus size={14} />
          </button>
          <input
            type="number"
            aria-label={`${line.productName} 数量`}
            className={`${SMALL_FIELD} w-14`}
            value={line.quantity}
            onChange={(e) => onQuantity(id, typedQuantity(e.target.value))}
          />
          <button
            type="button"
            aria-label="增加"
            className="flex h-7 w-7 items-center justify-center rounded-lg bg-teal-500 text-white hover:bg-teal-600"
            onClick={() => onQuantity(id, line.quantity + 1)}
          >
            <Plus size={14} />
          </button>
        </div>
      </div>
    </li>
  );
});
