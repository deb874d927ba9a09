import { useState } from 'react';
import { CheckCircle2, Download, FolderDown, RefreshCw, Sparkles } from 'lucide-react';
import { GlassCard } from '../core/ui/GlassCard';
import { failureToast } from '../core/format/failure';
import { checkForUpdate, downloadAndInstall, type InstallOutcome, type UpdateManifest } from './update';
import { APP_VERSION } from './version';

type UpdateState =
  | { step: 'idle' }
  | { step: 'checking' }
  | { step: 'latest'; manifest: UpdateManifest }
  | { step: 'available'; manifest: UpdateManifest }
  | { step: 'downloading'; manifest: UpdateManifest; percent: number | null }
  | { step: 'saved'; manifest: UpdateManifest; outcome: InstallOutcome }
  | { step: 'failed'; message: string; manifest?: UpdateManifest };

export function UpdateCard() {
  const [state, setState] = useState<UpdateState>({ step: 'idle' });
  const busy = state.step === 'checking' || state.step === 'downloading';

  const check = async () => {
    setState({ step: 'checking' });
    try {
      const { manifest, available } = await checkForUpdate();
      setState(available ? { step: 'available', manifest } : { step: 'latest', manifest });
    } catch (error) {
      setState({ step: 'failed', message: failureToast('检查更新', error) });
    }
  };

  const install = async (manifest: UpdateManifest) => {
    setState({ step: 'downloading', manifest, percent: null });
    try {
      const outcome = await downloadAndInstall(manifest, (received, total) => {
        const size = total || manifest.size || 0;
        setState({ step: 'downloading', manifest, percent: size ? Math.min(100, Math.round((received / size) * 100)) : null });
      });
      setState({ step: 'saved', manifest, outcome });
    } catch (error) {
      setState({ step: 'failed', message: failureToast('下载更新', error), manifest });
    }
  };

  return (
    <GlassCard padding="lg">
      <div className="flex items-center justify-between gap-4">
        <div>
          <h2 className="section-title">版本更新</h2>
          <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">
            当前版本 <span className="font-bold text-slate-700 dark:text-slate-200">v{APP_VERSION}</span>
          </p>
        </div>
        <button type="button" className="btn-secondary" onClick={() => void check()} disabled={busy}>
          <RefreshCw size={15} className={state.step === 'checking' ? 'animate-spin' : undefined} />
          {state.step === 'checking' ? '检查中...' : '检查更新'}
        </button>
      </div>

      {state.step === 'latest' && (
        <p className="mt-4 flex items-center gap-2 rounded-2xl bg-green-50 px-4 py-3 text-sm font-medium text-green-700 dark:bg-green-950/40 dark:text-green-300">
          <CheckCircle2 size={16} />
          已是最新版本
        </p>
      )}

      {(state.step === 'available' || state.step === 'downloading') && (
        <div className="mt-4 rounded-2xl border border-teal-200 bg-teal-50/70 p-4 dark:border-teal-800 dark:bg-teal-950/30">
          <p className="flex items-center gap-2 text-sm font-bold text-teal-700 dark:text-teal-300">
            <Sparkles size={16} />
            发现新版本 v{state.manifest.version}
          </p>
          {state.manifest.notes && <p className="mt-1 text-sm text-slate-600 dark:text-slate-300">{state.manifest.notes}</p>}
          {state.step === 'downloading' ? (
            <div className="mt-3">
              <div className="h-2 overflow-hidden rounded-full bg-white dark:bg-slate-800">
                <div className="h-full rounded-full bg-teal-500 transition-all" style={{ width: `${state.percent ?? 15}%` }} />
              </div>
              <p className="mt-1 text-xs text-slate-500">正在下载{state.percent !== null ? ` ${state.percent}%` : '...'}</p>
            </div>
          ) : (
            <button type="button" className="btn-primary mt-3" onClick={() => void install(state.manifest)}>
              <Download size={15} />
              下载并安装
            </button>
          )}
        </div>
      )}

      {state.step === 'saved' && (
        <div className="mt-4 rounded-2xl bg-slate-50 px-4 py-3 text-sm dark:bg-slate-800/50">
          <p className="flex items-center gap-2 font-semibold text-slate-700 dark:text-slate-200">
            <FolderDown size={16} />
            安装包已保存到下载文件夹
          </p>
          <p className="mt-1 break-all text-xs text-slate-500">{state.outcome.path}</p>
          {state.outcome.launchError && (
            <p className="mt-2 text-xs text-orange-600 dark:text-orange-300">
              无法自动打开安装程序，请手动运行。（{state.outcome.launchError}）
            </p>
          )}
        </div>
      )}

      {state.step === 'failed' && (
        <div role="alert" className="mt-4 rounded-2xl border border-red-200 bg-red-50 px-4 py-3 text-sm text-red-600 dark:border-red-900/60 dark:bg-red-950/40 dark:text-red-300">
          {state.message}
          {state.manifest && (
            <button type="button" className="ml-3 font-bold underline" onClick={() => void install(state.manifest!)}>
              重试
            </button>
          )}
        </div>
      )}
    </GlassCard>
  );
}
