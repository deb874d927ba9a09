import dayjs from 'dayjs';
import { RefreshCw } from 'lucide-react';
import { useAppStore } from '../core/state/appStore';
import { GlassCard } from '../core/ui/GlassCard';

export function SyncCard() {
  const syncStatus = useAppStore((s) => s.syncStatus);
  const syncFromServer = useAppStore((s) => s.syncFromServer);
  return (
    <GlassCard padding="lg" className="flex items-center justify-between gap-4">
      <div>
        <h2 className="section-title">数据同步</h2>
        <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">
          {syncStatus.last_synced_at
            ? `上次同步：${dayjs(syncStatus.last_synced_at).format('YYYY-MM-DD HH:mm:ss')}`
            : '本次启动后尚未同步'}
        </p>
      </div>
      <button type="button" className="btn-primary" onClick={() => void syncFromServer()} disabled={syncStatus.is_syncing}>
        <RefreshCw size={15} className={syncStatus.is_syncing ? 'animate-spin' : undefined} />
        {syncStatus.is_syncing ? '同步中...' : '立即同步'}
      </button>
    </GlassCard>
  );
}
