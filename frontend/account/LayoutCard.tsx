import clsx from 'clsx';
import { RotateCcw } from 'lucide-react';
import type { NavLayout } from '../core/nav/navItems';
import { useNavPrefs } from '../core/nav/navPrefs';
import { GlassCard } from '../core/ui/GlassCard';
import { toast } from '../core/ui/toast';

const LAYOUTS: { value: NavLayout; label: string; hint: string; bar: string }[] = [
  { value: 'default', label: '标准', hint: '图标与完整名称', bar: 'w-9' },
  { value: 'compact', label: '紧凑', hint: '更窄的导航栏', bar: 'w-7' },
  { value: 'icon-only', label: '仅图标', hint: '最大化内容区域', bar: 'w-3' },
];

export function LayoutCard() {
  const { layout, setLayout, resetOrder } = useNavPrefs();
  return (
    <GlassCard padding="lg">
      <div className="flex items-center justify-between">
        <h2 className="section-title">导航栏</h2>
        <button
          type="button"
          className="btn-ghost text-sm"
          onClick={() => {
            resetOrder();
            toast('已恢复默认菜单顺序', 'success');
          }}
        >
          <RotateCcw size={14} />
          恢复默认顺序
        </button>
      </div>
      <p className="mt-1 text-xs text-slate-400">在导航栏中拖动菜单项即可调整顺序。</p>
      <div className="mt-4 grid grid-cols-3 gap-3">
        {LAYOUTS.map(({ value, label, hint, bar }) => (
          <button
            key={value}
            type="button"
            aria-pressed={layout === value}
            onClick={() => setLayout(value)}
            className={clsx(
              'rounded-2xl border p-3 text-left transition-all',
              layout === value
                ? 'border-teal-500 bg-teal-50/70 ring-2 ring-teal-500/25 dark:bg-teal-950/30'
                : 'border-slate-200 bg-white/60 hover:border-teal-300 dark:border-slate-700 dark:bg-slate-800/40',
            )}
          >
            <div className="mb-3 flex h-14 gap-1.5 overflow-hidden rounded-xl bg-slate-100 p-1.5 dark:bg-slate-900/60">
              <div className={clsx('flex flex-col gap-1 rounded-md bg-white p-1 dark:bg-slate-700', bar)}>
                {[0, 1, 2].map((i) => (
                  <div key={i} className={clsx('h-1.5 rounded-full', i === 0 ? 'bg-teal-500' : 'bg-slate-200 dark:bg-slate-500')} />
                ))}
              </div>
              <div className="flex-1 rounded-md bg-white/70 dark:bg-slate-800" />
            </div>
            <p className="text-sm font-bold text-slate-800 dark:text-slate-100">{label}</p>
            <p className="text-[11px] text-slate-400">{hint}</p>
          </button>
        ))}
      </div>
    </GlassCard>
  );
}
