import { useMemo, useState } from 'react';
import clsx from 'clsx';
import { ChevronRight, Phone, Search, UserPlus, Users } from 'lucide-react';
import { useAppStore } from '../core/state/appStore';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';
import { PageHeader } from '../core/ui/PageHeader';
import { CustomerAvatar } from './CustomerAvatar';
import { CUSTOMER_REGIONS, customerFinances } from './customerFields';

const ALL = '全部';

export function CustomerListPage() {
  const customers = useAppStore((s) => s.customers);
  const orders = useAppStore((s) => s.orders);
  const navigateTo = useAppStore((s) => s.navigateTo);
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
        <label className="search-bar min-w-64 flex-1">
          <Search size={16} className="text-slate-400" />
          <input
            className="w-full bg-transparent text-sm text-slate-800 outline-none placeholder:text-slate-400 dark:text-slate-100"
            placeholder="搜索姓名、电话或地址"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
        </label>
        <div className="flex flex-wrap gap-1.5">
          {[ALL, ...regions].map((r) => (
            <button
              key={r}
              type="button"
              onClick={() => setRegion(r)}
              className={clsx(
                'rounded-xl px-3 py-1.5 text-xs font-bold transition-colors',
                region === r
                  ? 'bg-teal-500 text-white'
                  : 'bg-white/70 text-slate-500 hover:text-teal-600 dark:bg-slate-800/60 dark:text-slate-300',
              )}
            >
              {r}
            </button>
          ))}
        </div>
      </div>
      <GlassCard padding="sm">
        {shown.length === 0 ? (
          <EmptyState
            icon={Users}
            title={customers.length === 0 ? '还没有客户' : '没有符合条件的客户'}
            hint={customers.length === 0 ? '点击右上角“新增客户”添加第一位客户。' : undefined}
          />
        ) : (
          <ul>
            {shown.map((c) => {
              const f = customerFinances(c.id, orders);
              return (
                <li key={c.id}>
                  <div className="item-row" role="button" tabIndex={0}
                    onClick={() => navigateTo('customer-detail', { id: c.id })}
                    onKeyDown={(e) => e.key === 'Enter' && navigateTo('customer-detail', { id: c.id })}>
                    <CustomerAvatar customer={c} />
                    <div className="min-w-0 flex-1">
                      <p className="flex items-center gap-2 truncate text-sm font-bold text-slate-800 dark:text-slate-100">
                        {c.name}
                        {c.region && <span className="badge badge-teal">{c.region}</span>}
                      </p>
                      <p className="mt-0.5 flex items-center gap-1 truncate text-xs text-slate-400">
                        <Phone size={11} />
                        {c.phone || '未留电话'}
                        {c.address && <span className="truncate"> · {c.address}</span>}
                      </p>
                    </div>
                    <div className="hidden shrink-0 text-right sm:block">
                      <p className="text-xs text-slate-400">{f.orderCount} 笔订单</p>
                      <p className={clsx('text-sm font-bold', f.outstanding > 0 ? 'text-orange-500' : 'text-slate-500')}>
                        {f.outstanding > 0 ? `待收 ¥${f.outstanding.toFixed(2)}` : '已结清'}
                      </p>
                    </div>
                    <ChevronRight size={16} className="shrink-0 text-slate-300" />
                  </div>
                </li>
              );
            })}
          </ul>
        )}
      </GlassCard>
    </div>
  );
}
