import { memo, useMemo } from 'react';
import type { Product } from '../../core/api/types';
import type { CartLine } from './cart';
import { ProductTile } from './ProductTile';

interface ProductGridProps {
  products: readonly Product[];
  cart: readonly CartLine[];
  onAdd: (product: Product) => void;
}

export const ProductGrid = memo(function ProductGrid({ products, cart, onAdd }: ProductGridProps) {
  const lines = useMemo(() => new Map(cart.map((l) => [l.productId, l])), [cart]);
  if (products.length === 0) {
    return <p className="py-16 text-center text-sm text-slate-400">没有找到匹配的商品</p>;
  }
  return (
    <div className="grid grid-cols-2 gap-3 xl:grid-cols-3 2xl:grid-cols-4 min-[1800px]:grid-cols-5">
      {products.map((p, place) => (
        // Keyed by place: a keystroke in the search updates the 20 tiles in place instead of building them anew.
        <ProductTile key={place} product={p} line={lines.get(p.id)} onAdd={onAdd} />
      ))}
    </div>
  );
});
