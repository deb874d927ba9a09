import { useMemo, useState } from 'react';
import { Package, RefreshCw } from 'lucide-react';
import type { StockRecord } from '../core/api/types';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';
import { SearchField } from '../core/ui/SearchField';
import { FilterChips } from '../core/ui/FilterChips';
import { MovementCard } from './MovementCard';
import { ALL_TYPES, shownMovements, TYPE_CHIPS } from './movements';

interface MovementsTabProps {
  records: readonly StockRecord[];
  loading: boolean;
  onLoad: () => void;
}

export function MovementsTab({ records, loading, onLoad }: MovementsTabProps) {
  const [query, setQuery] = useState('');
  const [type, setType] = useState<string>(ALL_TYPES);
  // Records are told apart by their place in the loaded list: the service's ids may be missing.
  const [expanded, setExpanded] = useState<StockRecord | null>(null);
  const shown = useMemo(() => shownMovements(records, query, type), [records, query, type]);

  let body;
  if (loading) {
    body = (
      <GlassCard padding="lg" className="flex flex-col items-center gap-3 py-12 text-slate-500">
        <RefreshCw size={24} className="animate-spin" aria-hidden />
        <p className="text-sm font-semibold">加载中...</p>
      </GlassCard>
    );
  } else if (shown.length === 0) {
    body = (
      <GlassCard padding="lg">
        <EmptyState
          icon={Package}
          title="暂无出入库记录"
          action={
            <button type="button" className="btn-secondary" onClick={onLoad}>
              点击加载
            </button>
          }
        />
      </GlassCard>
    );
  } else {
    body = (
      <ul className="flex flex-col gap-3" aria-label="出入库记录">
        {shown.map((record, index) => (
          <li key={`${index}-${record.id}`}>
            <MovementCard
              record={record}
              expanded={expanded === record}
              onToggle={() => setExpanded((now) => (now === record ? null : record))}
            />
          </li>
        ))}
      </ul>
    );
  }

  return (
    <>
      <div className="mb-4 flex flex-col gap-3">
        <SearchField className="min-w-64 flex-1" type="search" value={query} onChange={setQuery} placeholder="搜索商品、原因、操作人..." />
        <FilterChips label="出入库类型" scrolls options={TYPE_CHIPS} selected={type} onSelect={setType} />
      </div>
      {body}
    </>
  );
}
