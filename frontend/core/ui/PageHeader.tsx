import type { ReactNode } from 'react';
import { ArrowLeft } from 'lucide-react';

export interface PageHeaderProps {
  title: string;
  /** Shown upper-case under the title. */
  subtitle: string;
  onBack?: () => void;
  actions?: ReactNode;
}

/** The heading every screen shares: a Chinese title over an English subtitle. */
export function PageHeader({ title, subtitle, onBack, actions }: PageHeaderProps) {
  return (
    <header className="mb-6 flex items-center gap-4">
      {onBack && (
        <button
          type="button"
          aria-label="返回"
          onClick={onBack}
          className="flex h-10 w-10 shrink-0 items-center justify-center rounded-2xl border border-slate-200 bg-white/80 text-slate-600 transition-colors hover:border-teal-300 hover:text-teal-600 dark:border-slate-700 dark:bg-slate-800/60 dark:text-slate-300"
        >
          <ArrowLeft size={18} />
        </button>
      )}
      <div className="min-w-0 flex-1">
        <h1 className="truncate text-2xl font-extrabold tracking-tight text-slate-900 dark:text-slate-50">
          {title}
        </h1>
        <p className="mt-0.5 text-[11px] font-bold uppercase tracking-[0.25em] text-teal-600 dark:text-teal-400">
          {subtitle}
        </p>
      </div>
      {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
    </header>
  );
}
