import { memo } from 'react';
import clsx from 'clsx';
import { Package } from 'lucide-react';
import { getImageUrl } from '../../core/api/images';
import type { Product } from '../../core/api/types';
import { formatMoney } from '../../core/format/money';
import type { CartLine } from './cart';

interface ProductTileProps {
  product: Product;
  /** The product's cart line, when it has one. */
  line: CartLine | undefined;
  onAdd: (product: Product) => void;
}

export const ProductTile = memo(function ProductTile({ product, line, onAdd }: ProductTileProps) {
  const image = getImageUrl(product.image_url);
  return (
    <button
      type="button"
      data-product-id={product.id}
      onClick={() => onAdd(product)}
      // The card's look without its backdrop blur: over the plain page the blur shows nothing, and twenty of them cost every frame.
      className={clsx(
        'glass-card relative [-webkit-backdrop-filter:none] [backdrop-filter:none] flex flex-col overflow-hidden p-3 text-left transition-all [contain:content] hover:-translate-y-0.5 hover:shadow-card-hover',
        line && 'border-teal-500 ring-2 ring-teal-500/40',
      )}
    >
      {line && (
        <span className="absolute right-2 top-2 z-10 rounded-full bg-teal-500 px-2 py-0.5 text-xs font-bold text-white shadow">
          {line.quantity} {product.unit ?? ''}
        </span>
      )}
      <div className="mb-2 flex aspect-[4/3] items-center justify-center overflow-hidden rounded-2xl bg-slate-100 text-slate-300 dark:bg-slate-800 dark:text-slate-600">
        {image ? (
          <img
            // Its own element per product, so a picture hidden after a failed load stays with that product.
            key={product.id}
            src={image}
            alt=""
            loading="lazy"
            className="h-full w-full object-cover"
            onError={(e) => (e.currentTarget.style.display = 'none')}
          />
        ) : (
          <Package size={32} />
        )}
      </div>
      <p className="line-clamp-2 text-sm font-bold leading-snug text-slate-800 dark:text-slate-100">{product.name}</p>
      <p className="mt-1 truncate text-xs text-slate-400">
        {product.spec ? `${product.spec} · ` : ''}库存: {product.stock ?? 0}
        {product.unit ?? ''}
      </p>
      <p className="mt-auto pt-1 text-base font-extrabold text-teal-600 dark:text-teal-400">
        {formatMoney(product.sell_price ?? 0)}
      </p>
    </button>
  );
});
