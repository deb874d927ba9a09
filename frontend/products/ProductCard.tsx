import { memo } from 'react';
import clsx from 'clsx';
import { ChevronRight, TriangleAlert } from 'lucide-react';
import type { Product } from '../core/api/types';
import { formatMoney } from '../core/format/money';
import { isLowStock } from '../core/nav/lowStock';
import { FLAT_GLASS_CARD } from '../core/ui/GlassCard';
import { ProductImage } from './ProductImage';
import { stockOf } from './stock';
import { CATEGORY_LABELS, isCategoryCode } from './vocabulary';

/** Height of a card in px; the list draws its rows at this height plus the gap. */
export const CARD_HEIGHT = 112;

/** The card's second line: the package size (`spec`), else the label of a known category code, else "—". */
export function cardSubtitle(product: Pick<Product, 'spec' | 'category'>): string {
  if (product.spec) return product.spec;
  return isCategoryCode(product.category) ? CATEGORY_LABELS[product.category] : '—';
}

// One element for every card, so a card drawn for another product leaves its chevron as it is.
const CHEVRON = <ChevronRight size={18} className="shrink-0 text-slate-300" aria-hidden />;

interface ProductCardProps {
  product: Product;
  /** Called with the product's id; one function for every card, so a card whose product stays is not drawn again. */
  onOpen: (id: string) => void;
}

export const ProductCard = memo(function ProductCard({ product, onOpen }: ProductCardProps) {
  const low = isLowStock(product);
  return (
    <button
      type="button"
      onClick={() => onOpen(product.id)}
      data-product-id={product.id}
      style={{ height: CARD_HEIGHT }}
      className={clsx(
        FLAT_GLASS_CARD,
        'flex w-full items-center gap-4 p-4 text-left transition-all duration-200 hover:-translate-y-0.5 hover:shadow-card-hover',
      )}
    >
      <ProductImage
        imageKey={product.image_url}
        iconSize={28}
        alt={product.name}
        className="h-20 w-20 rounded-2xl bg-slate-50 dark:bg-slate-800/60"
      />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-bold text-slate-900 dark:text-slate-50">{product.name}</p>
        <p className="mt-0.5 truncate text-xs text-slate-500 dark:text-slate-400">{cardSubtitle(product)}</p>
        <p className="mt-1.5 text-base font-extrabold text-teal-600 dark:text-teal-400">{formatMoney(product.sell_price)}</p>
        <p
          className={clsx(
            'mt-0.5 flex items-center gap-1 text-xs',
            low ? 'font-semibold text-orange-500' : 'text-slate-400',
          )}
        >
          {low && <TriangleAlert size={12} aria-label="库存预警" />}
          库存 {stockOf(product)}
          {product.unit ?? ''}
        </p>
      </div>
      {CHEVRON}
    </button>
  );
});
