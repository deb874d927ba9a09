import { useMemo, useState } from 'react';
import { UserPlus, Users } from 'lucide-react';
import { useAppStore } from '../core/state/appStore';
import { useAwaitingList } from '../core/state/selectors';
import { EmptyState } from '../core/ui/EmptyState';
import { FilterChips } from '../core/ui/FilterChips';
import { GlassCard } from '../core/ui/GlassCard';
import { LoadingState } from '../core/ui/LoadingState';
import { PageHeader } from '../core/ui/PageHeader';
import { SearchField } from '../core/ui/SearchField';
import { WindowedList } from '../core/ui/WindowedList';
import { CUSTOMER_REGIONS } from './customerFields';
import { CustomerRow, ROW_HEIGHT } from './CustomerRow';

const ALL = '全部';

export function CustomerListPage() {
  const customers = useAppStore((s) => s.customers);
  const navigateTo = useAppStore((s) => s.navigateTo);
  const awaiting = useAwaitingList(customers);
  const [query, setQuery] = useState('');
  const [region, setRegion] = useState<string>(ALL);

  // The regions the shop's customers actually carry, so every chip finds someone.
  const regions = useMemo(() => {
    const present = new Set(customers.map((c) => c.region).filter((r): r is string => !!r));
    const standard = CUSTOMER_REGIONS.filter((r) => present.has(r));
    const others = [...present].filter((r) => !standard.includes(r as never)).sort((a, b) => a.localeCompare(b, 'zh-CN'));
    return [...standard, ...others];
  }, [customers]);

  const shown = useMemo(() => {
    const q = query.trim().toLowerCase();
    return customers.filter(
      (c) =>
        (region === ALL || c.region === region) &&
        (!q || [c.name, c.phone, c.address].some((v) => v?.toLowerCase().includes(q))),
    );
  }, [customers, query, region]);

  return (
    <div className="page-container">
      <PageHeader
        title="客户管理"
        subtitle="CUSTOMER MANAGEMENT"
        actions={
          <button type="button" className="btn-primary" onClick={() => navigateTo('customer-create')}>
            <UserPlus size={16} />
            新增客户
          </button>
        }
      />
      <div className="mb-4 flex flex-wrap items-center gap-3">
        <SearchField className="min-w-64 flex-1" placeholder="搜索姓名、电话或地址" value={query} onChange={setQuery} />
        <FilterChips
          label="所在区域"
          options={[ALL, ...regions].map((r) => ({ value: r, label: r }))}
          selected={region}
          onSelect={setRegion}
        />
      </div>
      <GlassCard padding="sm">
        {awaiting ? (
          <LoadingState />
        ) : shown.length === 0 ? (
          <EmptyState
            icon={Users}
            title={customers.length === 0 ? '还没有客户' : '没有符合条件的客户'}
            hint={customers.length === 0 ? '点击右上角“新增客户”添加第一位客户。' : undefined}
          />
        ) : (
          <WindowedList
            items={shown}
            rowHeight={ROW_HEIGHT}
            label="客户列表"
            renderRow={(c) => <CustomerRow customer={c} onOpen={() => navigateTo('customer-detail', { id: c.id })} />}
          />
        )}
      </GlassCard>
    </div>
  );
}
