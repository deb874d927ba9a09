import { useMemo, useState } from 'react';
import clsx from 'clsx';
import { RefreshCw } from 'lucide-react';
import { useAppStore } from '../core/state/appStore';
import { PageHeader } from '../core/ui/PageHeader';
import { InventoryCounters } from './InventoryCounters';
import { MovementsTab } from './MovementsTab';
import { inventoryFigures } from './stock';
import { StockListTab } from './StockListTab';
import { StockAlertButton } from './StockAlertButton';
import { useStockMovements } from './useStockMovements';

type Tab = 'stock' | 'records';

const TABS: { value: Tab; label: string }[] = [
  { value: 'stock', label: '库存列表' },
  { value: 'records', label: '出入库记录' },
];

export function InventoryPage() {
  const products = useAppStore((s) => s.products);
  const [tab, setTab] = useState<Tab>('stock');
  const movements = useStockMovements();
  const figures = useMemo(() => inventoryFigures(products), [products]);

  const open = (next: Tab) => {
    setTab(next);
    // A loaded list stays for the page's life; an empty one is asked for again at each opening.
    if (next === 'records' && movements.records.length === 0) void movements.load();
  };

  return (
    <div className="page-container">
      <PageHeader
        title="库存管理"
        subtitle="INVENTORY"
        actions={
          <>
            {tab === 'records' && (
              <button
                type="button"
                className="btn-ghost flex items-center gap-1.5"
                disabled={movements.loading}
                onClick={() => void movements.load()}
              >
                <RefreshCw size={15} className={clsx(movements.loading && 'animate-spin')} />
                刷新
              </button>
            )}
            <StockAlertButton label="库存预警" />
          </>
        }
      />
      <InventoryCounters figures={figures} />
      <div role="tablist" aria-label="库存视图" className="mb-4 flex gap-2">
        {TABS.map(({ value, label }) => (
          <button
            key={value}
            type="button"
            role="tab"
            aria-selected={tab === value}
            onClick={() => open(value)}
            className={clsx(
              'rounded-2xl px-5 py-2.5 text-sm font-bold transition-colors',
              tab === value
                ? 'bg-teal-500 text-white shadow-[0_0_20px_var(--brand-glow)]'
                : 'bg-white/70 text-slate-500 hover:text-teal-600 dark:bg-slate-800/60 dark:text-slate-300',
            )}
          >
            {label}
          </button>
        ))}
      </div>
      {/* Both tabs stay mounted, so their searches, chips and open row live as long as the page. */}
      <div role="tabpanel" aria-label="库存列表" hidden={tab !== 'stock'}>
        <StockListTab products={products} figures={figures} />
      </div>
      <div role="tabpanel" aria-label="出入库记录" hidden={tab !== 'records'}>
        <MovementsTab records={movements.records} loading={movements.loading} onLoad={() => void movements.load()} />
      </div>
    </div>
  );
}
