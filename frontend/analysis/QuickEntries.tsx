import { FilePlus2, PackagePlus, UserPlus, Warehouse, type LucideIcon } from 'lucide-react';
import type { PageId } from '../core/state/appStore';
import { GlassCard } from '../core/ui/GlassCard';

const ENTRIES: { page: PageId; label: string; caption: string; icon: LucideIcon }[] = [
  { page: 'order-create', label: '开单', caption: 'NEW ORDER', icon: FilePlus2 },
  { page: 'product-add', label: '添加商品', caption: 'ADD PRODUCT', icon: PackagePlus },
  { page: 'customer-create', label: '新增客户', caption: 'NEW CUSTOMER', icon: UserPlus },
  { page: 'inventory', label: '库存管理', caption: 'INVENTORY', icon: Warehouse },
];

export function QuickEntries({ onOpen }: { onOpen: (page: PageId) => void }) {
  return (
    <GlassCard padding="lg">
      <h2 className="section-title mb-4">快捷入口</h2>
      <div className="grid grid-cols-2 gap-3">
        {ENTRIES.map(({ page, label, caption, icon: Icon }) => (
          <button
            key={page}
            type="button"
            onClick={() => onOpen(page)}
            className="group flex min-w-0 flex-col items-start gap-3 rounded-2xl border border-slate-100 bg-white/60 p-4 text-left transition-all hover:-translate-y-0.5 hover:border-teal-200 hover:shadow-card-hover dark:border-slate-700/60 dark:bg-slate-800/40 dark:hover:border-teal-700"
          >
            <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-[image:var(--brand-gradient)] text-white shadow-[0_0_20px_var(--brand-glow)]">
              <Icon size={18} />
            </span>
            <span className="w-full min-w-0">
              <span className="block text-sm font-bold text-slate-800 dark:text-slate-100">{label}</span>
              <span className="block truncate text-[10px] font-bold uppercase tracking-[0.08em] text-slate-400">{caption}</span>
            </span>
          </button>
        ))}
      </div>
    </GlassCard>
  );
}
