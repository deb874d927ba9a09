import { useCallback, useMemo, useState } from 'react';
import { Warehouse } from 'lucide-react';
import type { Product } from '../core/api/types';
import { failureToast } from '../core/format/failure';
import { productWrites } from '../core/state/records';
import { productById, useAwaitingList } from '../core/state/selectors';
import { createTextSearch } from '../core/state/textSearch';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';
import { LoadingState } from '../core/ui/LoadingState';
import { SearchField } from '../core/ui/SearchField';
import { toast } from '../core/ui/toast';
import { WindowedList } from '../core/ui/WindowedList';
import { FilterChips, type ChipOption } from '../core/ui/FilterChips';
import { stockedAt, stockSearchTexts, type StockChip } from './productFilters';
import { activeByStock, parseStockText, stockOf, type InventoryFigures } from './stock';
import { STOCK_ROW_HEIGHT, StockRow, type StockEdit } from './StockRow';

interface StockListTabProps {
  products: readonly Product[];
  figures: InventoryFigures;
}

export function StockListTab({ products, figures }: StockListTabProps) {
  const [query, setQuery] = useState('');
  const [chip, setChip] = useState<StockChip>('all');
  const [edit, setEdit] = useState<StockEdit | null>(null);
  const awaiting = useAwaitingList(products);
  // Sorted and made searchable once per list; a keystroke only searches the sorted list, narrowing while typing on.
  const byStock = useMemo(() => activeByStock(products), [products]);
  const searchStock = useMemo(() => createTextSearch(stockSearchTexts(byStock)), [byStock]);
  const shown = useMemo(() => stockedAt(byStock, searchStock(query), chip), [byStock, searchStock, query, chip]);

  const startEdit = useCallback((product: Product) => setEdit({ id: product.id, text: String(stockOf(product)) }), []);
  const changeText = useCallback((id: string, text: string) => setEdit({ id, text }), []);
  const cancel = useCallback(() => setEdit(null), []);
  const save = useCallback(async (id: string, text: string) => {
    const stock = parseStockText(text);
    if (stock === null) {
      toast('请输入有效库存数量', 'info');
      return;
    }
    const listed = productById(id);
    if (!listed) return;
    try {
      // Every other field goes back to the service as listed; the list keeps its own entry but the stock.
      await productWrites.update(id, { ...listed, stock }, (now) => ({ ...now, stock }));
    } catch (error) {
      toast(failureToast('更新', error), 'error');
      return;
    }
    setEdit((now) => (now?.id === id ? null : now));
  }, []);
  const saveRow = useCallback((id: string, text: string) => void save(id, text), [save]);

  const chips: ChipOption<StockChip>[] = [
    { value: 'all', label: '全部' },
    { value: 'low', label: `低库存 (${figures.low})` },
    { value: 'out', label: `断货 (${figures.out})` },
  ];

  return (
    <>
      <div className="mb-4 flex flex-col gap-3">
        <SearchField className="min-w-64 flex-1" type="search" value={query} onChange={setQuery} placeholder="搜索商品..." />
        <FilterChips label="库存状态" scrolls options={chips} selected={chip} onSelect={setChip} />
      </div>
      <GlassCard padding="sm" flat>
        {/* Kept in place, empty and unseen, while nothing matches: the next match then draws its rows where
            the list stands instead of mounting and measuring the list anew. */}
        <WindowedList
          items={shown}
          rowHeight={STOCK_ROW_HEIGHT}
          label="库存列表"
          className={shown.length === 0 ? 'invisible' : undefined}
          renderRow={(product) => (
            <StockRow
              product={product}
              editText={edit?.id === product.id ? edit.text : null}
              onEdit={startEdit}
              onText={changeText}
              onSave={saveRow}
              onCancel={cancel}
            />
          )}
        />
        {shown.length === 0 && (awaiting ? <LoadingState /> : <EmptyState icon={Warehouse} title="暂无商品数据" />)}
      </GlassCard>
    </>
  );
}
