import { useCallback, useEffect, useRef, useState } from 'react';
import { AlertCircle, CheckCircle2, X, XCircle } from 'lucide-react';
import clsx from 'clsx';
import { TOAST_LIFETIME_MS, registerToastReceiver, type ToastMessage, type ToastType } from './toast';

const LOOK: Record<ToastType, { box: string; icon: string; Icon: typeof CheckCircle2 }> = {
  success: { box: 'bg-[#ecfdf5] border-[#a7f3d0] text-[#065f46]', icon: 'text-[#10b981]', Icon: CheckCircle2 },
  error: { box: 'bg-[#fef2f2] border-[#fecaca] text-[#991b1b]', icon: 'text-[#ef4444]', Icon: XCircle },
  info: { box: 'bg-[#eff6ff] border-[#bfdbfe] text-[#1e40af]', icon: 'text-[#3b82f6]', Icon: AlertCircle },
};

export function ToastHost() {
  const [toasts, setToasts] = useState<ToastMessage[]>([]);
  const nextId = useRef(1);

  const remove = useCallback((id: number) => {
    setToasts((list) => list.filter((t) => t.id !== id));
  }, []);

  useEffect(() => {
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const unregister = registerToastReceiver((message, type) => {
      const id = nextId.current++;
      setToasts((list) => [...list, { id, message, type }]);
      const timer = setTimeout(() => {
        timers.delete(timer);
        remove(id);
      }, TOAST_LIFETIME_MS);
      timers.add(timer);
    });
    return () => {
      unregister();
      timers.forEach(clearTimeout);
    };
  }, [remove]);

  if (toasts.length === 0) return null;
  return (
    <div className="pointer-events-none fixed right-4 top-4 z-[9999] flex w-[calc(100vw-2rem)] max-w-sm flex-col gap-2">
      {toasts.map((t) => {
        const look = LOOK[t.type] ?? LOOK.info;
        return (
          <div
            key={t.id}
            role={t.type === 'error' ? 'alert' : 'status'}
            data-toast-type={t.type}
            className={clsx(
              'pointer-events-auto flex animate-fade-in items-start gap-3 rounded-2xl border px-4 py-3 shadow-lg',
              look.box,
            )}
          >
            <look.Icon size={16} className={clsx('mt-0.5 shrink-0', look.icon)} />
            <p className="flex-1 break-words text-sm font-medium">{t.message}</p>
            <button
              type="button"
              aria-label="关闭"
              onClick={() => remove(t.id)}
              className="mt-0.5 shrink-0 opacity-50 transition-opacity hover:opacity-100"
            >
              <X size={13} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
