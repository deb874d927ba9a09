import { useMemo } from 'react';
import clsx from 'clsx';
import { Package, TriangleAlert } from 'lucide-react';
import type { Product } from '../core/api/types';
import { useAppStore } from '../core/state/appStore';
import { useAwaitingList } from '../core/state/selectors';
import { GlassCard } from '../core/ui/GlassCard';
import { LoadingState } from '../core/ui/LoadingState';
import { PageHeader } from '../core/ui/PageHeader';
import { lowStockProducts, stockOf } from './stock';

function AlertRow({ product, onOpen }: { product: Product; onOpen: () => void }) {
  const out = stockOf(product) === 0;
  const unit = product.unit || '件';
  return (
    <button
      type="button"
      onClick={onOpen}
      className="glass-card flex w-full cursor-pointer items-center gap-4 p-5 text-left transition-all duration-200 hover:-translate-y-0.5 hover:shadow-card-hover"
    >
      <div
        className={clsx(
          'flex h-11 w-11 shrink-0 items-center justify-center rounded-2xl',
          out ? 'bg-red-100 text-red-600 dark:bg-red-900/40 dark:text-red-300' : 'bg-orange-100 text-orange-600 dark:bg-orange-900/40 dark:text-orange-300',
        )}
      >
        <TriangleAlert size={18} aria-hidden />
      </div>
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-bold text-slate-900 dark:text-slate-50">{product.name}</p>
        {product.spec && <p className="truncate text-xs text-slate-500 dark:text-slate-400">{product.spec}</p>}
        <p className="text-xs text-slate-400">
          预警线：{product.stock_alert ?? 0} {unit}
        </p>
      </div>
      <p className={clsx('shrink-0 text-right', out ? 'text-red-600 dark:text-red-400' : 'text-orange-500')}>
        <span className="text-lg font-extrabold">{stockOf(product)}</span>
        <span className="ml-1 text-xs">{unit}</span>
      </p>
      <span className={clsx('badge shrink-0', out ? 'badge-red' : 'badge-orange')}>{out ? '断货' : '低库存'}</span>
    </button>
  );
}

export function StockAlertPage() {
  const products = useAppStore((s) => s.products);
  const navigateTo = useAppStore((s) => s.navigateTo);
  const shown = useMemo(() => lowStockProducts(products), [products]);
  const awaiting = useAwaitingList(products);
  return (
    <div className="page-container">
      <PageHeader title="库存预警" subtitle={`STOCK ALERTS · ${shown.length} 件商品`} onBack={() => navigateTo('inventory')} />
      {awaiting ? (
        <GlassCard padding="lg">
          <LoadingState />
        </GlassCard>
      ) : shown.length === 0 ? (
        <GlassCard padding="lg" className="flex flex-col items-center gap-3 py-14 text-center">
          <div className="flex h-16 w-16 items-center justify-center rounded-3xl bg-green-100 text-green-600 dark:bg-green-900/40 dark:text-green-300">
            <Package size={28} aria-hidden />
          </div>
          <p className="text-base font-bold text-slate-700 dark:text-slate-200">所有商品库存充足</p>
          <p className="text-sm text-slate-500 dark:text-slate-400">暂无库存预警</p>
        </GlassCard>
      ) : (
        <ul className="flex flex-col gap-3" aria-label="库存预警">
          {shown.map((product) => (
            <li key={product.id}>
              <AlertRow product={product} onOpen={() => navigateTo('product-detail', { id: product.id })} />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
