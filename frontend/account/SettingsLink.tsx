import { ChevronRight, type LucideIcon } from 'lucide-react';

interface SettingsLinkProps {
  icon: LucideIcon;
  label: string;
  hint: string;
  onClick: () => void;
}

export function SettingsLink({ icon: Icon, label, hint, onClick }: SettingsLinkProps) {
  return (
    <button type="button" onClick={onClick} className="item-row w-full text-left">
      <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-2xl bg-teal-50 text-teal-600 dark:bg-teal-900/40 dark:text-teal-300">
        <Icon size={18} />
      </span>
      <span className="min-w-0 flex-1">
        <span className="block text-sm font-bold text-slate-800 dark:text-slate-100">{label}</span>
        <span className="block truncate text-xs text-slate-400">{hint}</span>
      </span>
      <ChevronRight size={16} className="text-slate-300" />
    </button>
  );
}
