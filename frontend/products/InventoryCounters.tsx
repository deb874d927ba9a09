import clsx from 'clsx';
import { PackageX, TriangleAlert, Wallet, type LucideIcon } from 'lucide-react';
import { formatWholeMoney } from '../core/format/money';
import type { InventoryFigures } from './stock';

function Counter({ icon: Icon, label, value, tone }: { icon: LucideIcon; label: string; value: string; tone: string }) {
  return (
    <div className={clsx('flex items-center gap-4 rounded-3xl p-5', tone)}>
      <div className="flex h-12 w-12 shrink-0 items-center justify-center rounded-2xl bg-white/70 dark:bg-white/10">
        <Icon size={22} aria-hidden />
      </div>
      <div className="min-w-0">
        <p className="text-xs font-bold opacity-80">{label}</p>
        <p className="truncate text-2xl font-extrabold" data-testid={`counter-${label}`}>
          {value}
        </p>
      </div>
    </div>
  );
}

export function InventoryCounters({ figures }: { figures: InventoryFigures }) {
  return (
    <div className="mb-5 grid grid-cols-1 gap-4 md:grid-cols-3">
      <Counter icon={TriangleAlert} label="低库存" value={String(figures.low)}
        tone="bg-orange-50 text-orange-600 dark:bg-orange-900/30 dark:text-orange-300" />
      <Counter icon={PackageX} label="已断货" value={String(figures.out)}
        tone="bg-red-50 text-red-600 dark:bg-red-900/30 dark:text-red-300" />
      <Counter icon={Wallet} label="库存总值" value={formatWholeMoney(figures.value)}
        tone="bg-teal-50 text-teal-700 dark:bg-teal-900/30 dark:text-teal-300" />
    </div>
  );
}
