import { useState } from 'react';
import clsx from 'clsx';
import { Pencil, Trash2, TriangleAlert } from 'lucide-react';
import type { Product } from '../core/api/types';
import { failureToast } from '../core/format/failure';
import { formatMoney } from '../core/format/money';
import { isLowStock } from '../core/nav/lowStock';
import { useAppStore } from '../core/state/appStore';
import { productWrites } from '../core/state/records';
import { useProduct } from '../core/state/selectors';
import { GlassCard } from '../core/ui/GlassCard';
import { PageHeader } from '../core/ui/PageHeader';
import { toast } from '../core/ui/toast';
import { InfoField } from './InfoField';
import { ProductImage } from './ProductImage';
import { ProductNotFound } from './ProductNotFound';
import { stockOf } from './stock';
import { categoryLabel } from './vocabulary';

function PriceTile({ value, label, className }: { value: string; label: string; className?: string }) {
  return (
    <div className={clsx('rounded-2xl p-4 text-center', className ?? 'bg-slate-50 dark:bg-slate-800/50')}>
      <p className="text-xl font-extrabold">{value}</p>
      <p className="mt-1 text-xs font-semibold opacity-80">{label}</p>
    </div>
  );
}

function StockPanel({ product }: { product: Product }) {
  const low = isLowStock(product);
  return (
    <GlassCard padding="lg">
      <h2 className="section-title mb-4">价格与库存</h2>
      <div className="grid grid-cols-3 gap-3 text-slate-900 dark:text-slate-50">
        <PriceTile value={formatMoney(product.sell_price)} label="销售价" />
        <PriceTile value={formatMoney(product.cost_price)} label="成本价" />
        <div
          data-testid="stock-tile"
          className={clsx(
            'rounded-2xl p-4 text-center',
            low
              ? 'bg-orange-50 text-orange-600 dark:bg-orange-900/30 dark:text-orange-300'
              : 'bg-green-50 text-green-600 dark:bg-green-900/30 dark:text-green-300',
          )}
        >
          <p className="flex items-center justify-center gap-1 text-xl font-extrabold">
            {low && <TriangleAlert size={16} aria-hidden />}
            {stockOf(product)}
          </p>
          <p className="mt-1 text-xs font-semibold opacity-80">库存({product.unit || '件'})</p>
        </div>
      </div>
      {low && (
        <p className="mt-3 flex items-center gap-2 rounded-2xl bg-orange-50 px-4 py-2.5 text-sm font-semibold text-orange-600 dark:bg-orange-900/30 dark:text-orange-300">
          <TriangleAlert size={15} aria-hidden />
          库存低于预警值 {product.stock_alert ?? ''}
        </p>
      )}
    </GlassCard>
  );
}

export function ProductDetailPage() {
  const id = useAppStore((s) => s.navParams.id);
  const product = useProduct(id);
  const navigateTo = useAppStore((s) => s.navigateTo);
  const [deleting, setDeleting] = useState(false);

  if (!product) return <ProductNotFound backLabel="返回商品列表" onBack={() => navigateTo('products')} />;

  const remove = async () => {
    if (!window.confirm(`确定删除《${product.name}》？此操作不可恢复。`)) return;
    setDeleting(true);
    try {
      await productWrites.remove(product.id);
    } catch (error) {
      toast(failureToast('删除', error), 'error');
      return;
    } finally {
      setDeleting(false);
    }
    navigateTo('products');
  };

  return (
    <div className="page-container">
      <PageHeader
        title={product.name}
        subtitle="PRODUCT DETAIL"
        onBack={() => navigateTo('products')}
        actions={
          <>
            <button
              type="button"
              className="btn-secondary flex items-center gap-1.5"
              onClick={() => navigateTo('product-edit', { id: product.id })}
            >
              <Pencil size={15} />
              编辑
            </button>
            <button
              type="button"
              className="btn-danger flex items-center gap-1.5"
              disabled={deleting}
              onClick={() => void remove()}
            >
              <Trash2 size={15} />
              {deleting ? '删除中...' : '删除'}
            </button>
          </>
        }
      />
      <div className="grid grid-cols-1 gap-5 lg:grid-cols-3">
        <GlassCard padding="none" className="overflow-hidden">
          <ProductImage imageKey={product.image_url} iconSize={72} alt={product.name} className="w-full bg-white" />
        </GlassCard>
        <div className="flex flex-col gap-5 lg:col-span-2">
          <GlassCard padding="lg">
            <h2 className="section-title mb-4">基本信息</h2>
            <div className="grid grid-cols-2 gap-3">
              <InfoField label="商品名称" value={product.name} />
              <InfoField label="规格" value={product.spec} />
              <InfoField label="单位" value={product.unit} />
              <InfoField label="品牌" value={product.brand} />
              <InfoField label="条形码" value={product.barcode} />
              <InfoField label="分类" value={categoryLabel(product.category)} />
              <InfoField label="重量" value={product.weight ? `${product.weight}kg` : undefined} />
            </div>
          </GlassCard>
          <StockPanel product={product} />
          {product.description && (
            <GlassCard padding="lg">
              <h2 className="section-title mb-3">商品描述</h2>
              <p className="whitespace-pre-wrap text-sm leading-relaxed text-slate-600 dark:text-slate-300">
                {product.description}
              </p>
            </GlassCard>
          )}
        </div>
      </div>
    </div>
  );
}
