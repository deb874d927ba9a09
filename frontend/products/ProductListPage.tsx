import { useCallback, useMemo, useState } from 'react';
import { Package, Plus } from 'lucide-react';
import { useAppStore } from '../core/state/appStore';
import { useAwaitingList } from '../core/state/selectors';
import { createTextSearch } from '../core/state/textSearch';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';
import { LoadingState } from '../core/ui/LoadingState';
import { PageHeader } from '../core/ui/PageHeader';
import { SearchField } from '../core/ui/SearchField';
import { WindowedList } from '../core/ui/WindowedList';
import { FilterChips } from '../core/ui/FilterChips';
import { CARD_HEIGHT, ProductCard } from './ProductCard';
import { ALL_CATEGORIES, categoryChips, listedAt, listSearchTexts } from './productFilters';
import { countActiveLowStock } from './stock';
import { StockAlertButton } from './StockAlertButton';
import { useGridColumns, inRows } from './useGridColumns';

const ROW_GAP = 16;

export function ProductListPage() {
  const products = useAppStore((s) => s.products);
  const navigateTo = useAppStore((s) => s.navigateTo);
  const awaiting = useAwaitingList(products);
  const [query, setQuery] = useState('');
  const [chip, setChip] = useState(ALL_CATEGORIES);
  const columns = useGridColumns();

  const chips = useMemo(() => categoryChips(products), [products]);
  const lowCount = useMemo(() => countActiveLowStock(products), [products]);
  // Built once per list, so a keystroke costs one substring test per product, or fewer while typing on.
  const searchProducts = useMemo(() => createTextSearch(listSearchTexts(products)), [products]);
  const shown = useMemo(() => listedAt(products, searchProducts(query), chip), [products, searchProducts, query, chip]);
  const rows = useMemo(() => inRows(shown, columns), [shown, columns]);
  const openProduct = useCallback((id: string) => navigateTo('product-detail', { id }), [navigateTo]);

  return (
    <div className="page-container">
      <PageHeader
        title="商品管理"
        subtitle={`PRODUCT MANAGEMENT · ${shown.length} 件商品`}
        actions={
          <>
            {lowCount > 0 && (
              <StockAlertButton label={`${lowCount} 件预警`} />
            )}
            <button type="button" className="btn-primary flex items-center gap-1.5" onClick={() => navigateTo('product-add')}>
              <Plus size={16} />
              新增商品
            </button>
          </>
        }
      />
      <div className="mb-4 flex flex-col gap-3">
        <SearchField className="min-w-64 flex-1" type="search" value={query} onChange={setQuery} placeholder="搜索商品名称、规格、品牌..." />
        <FilterChips label="商品分类" scrolls options={chips} selected={chip} onSelect={setChip} />
      </div>
      {/* Kept in place, empty and unseen, while nothing matches: the next match then draws its cards where
          the list stands instead of mounting and measuring the list anew. */}
      <WindowedList
        items={rows}
        rowHeight={CARD_HEIGHT + ROW_GAP}
        label="商品列表"
        className={shown.length === 0 ? 'invisible' : undefined}
        // The rows are tall: one beyond each edge is enough to scroll into.
        overscan={1}
        renderRow={(row) => (
          <div className="grid gap-4" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
            {row.map((product, column) => (
              // Keyed by place like the rows, so a new search updates the drawn cards instead of rebuilding them.
              <ProductCard key={column} product={product} onOpen={openProduct} />
            ))}
          </div>
        )}
      />
      {shown.length === 0 && (
        <GlassCard padding="lg">
          {awaiting ? <LoadingState /> : <EmptyState icon={Package} title="暂无商品数据" />}
        </GlassCard>
      )}
    </div>
  );
}
