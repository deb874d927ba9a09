import clsx from 'clsx';
import { RefreshCw } from 'lucide-react';

interface SyncButtonProps {
  isSyncing: boolean;
  lastSyncedAt?: string;
  onSync: () => void;
  isDark: boolean;
}

export function formatSyncTime(iso: string): string {
  return new Date(iso).toLocaleTimeString('zh-CN', { hour: '2-digit', minute: '2-digit', hour12: false });
}

export function SyncButton({ isSyncing, lastSyncedAt, onSync, isDark }: SyncButtonProps) {
  const label = isSyncing ? '同步中...' : lastSyncedAt ? `上次同步 ${formatSyncTime(lastSyncedAt)}` : '点击同步数据';
  return (
    <button
      type="button"
      onClick={onSync}
      disabled={isSyncing}
      className={clsx(
        'flex w-full items-center gap-2 rounded-xl px-3 py-2 text-xs font-semibold transition-colors',
        isSyncing && 'cursor-not-allowed opacity-50',
        isDark ? 'text-white/70 hover:bg-white/10' : 'text-slate-500 hover:bg-[#f1f5f9]',
      )}
    >
      <RefreshCw size={14} className={clsx('shrink-0', isSyncing && 'animate-spin')} />
      <span className="truncate">{label}</span>
    </button>
  );
}
