import type { LucideIcon } from 'lucide-react';
import { GlassCard } from '../core/ui/GlassCard';

interface StatTileProps {
  icon: LucideIcon;
  label: string;
  caption: string;
  value: string;
  onClick?: () => void;
}

export function StatTile({ icon: Icon, label, caption, value, onClick }: StatTileProps) {
  return (
    <GlassCard hover={!!onClick} onClick={onClick} padding="md" className="flex items-center gap-4">
      <div className="flex h-12 w-12 shrink-0 items-center justify-center rounded-2xl bg-teal-50 text-teal-600 dark:bg-teal-900/40 dark:text-teal-300">
        <Icon size={22} />
      </div>
      <div className="min-w-0">
        <p className="label-tag">{caption}</p>
        <p className="mt-1 truncate text-2xl font-extrabold text-slate-900 dark:text-white">{value}</p>
        <p className="text-xs text-slate-500 dark:text-slate-400">{label}</p>
      </div>
    </GlassCard>
  );
}
