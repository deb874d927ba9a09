import { useEffect, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';
import { usePageShown } from './pageShown';

interface ModalProps {
  title: string;
  subtitle?: string;
  onClose: () => void;
  /** Whether a click on the dimmed backdrop closes it; the order's change dialogs keep their inputs instead. */
  closeOnBackdrop?: boolean;
  footer?: ReactNode;
  children: ReactNode;
  width?: string;
}

/**
 * The application's one dialog: a titled card over a dimmed, blurred backdrop
 * that covers the whole window, closed by its cross and by Escape. It stands
 * below context menus and toasts, so a toast about the dialog's own work shows
 * over it.
 */
export function Modal({ title, subtitle, onClose, closeOnBackdrop = false, footer, children, width = 'max-w-lg' }: ModalProps) {
  // Behind the sign-in page the dialog keeps what was typed, out of sight.
  const shown = usePageShown();
  useEffect(() => {
    if (!shown) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose, shown]);

  // Into the body: the page's entrance animation leaves a transform on the
  // page's container, which would make it the frame of anything fixed inside it.
  return createPortal(
    <div
      className="fixed inset-0 z-[8000] flex animate-fade-in items-center justify-center bg-slate-900/40 p-4 backdrop-blur-sm"
      data-testid="modal-backdrop"
      style={shown ? undefined : { display: 'none' }}
      onClick={closeOnBackdrop ? onClose : undefined}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className={`flex max-h-[90vh] w-full ${width} flex-col overflow-hidden rounded-3xl bg-white shadow-2xl dark:bg-slate-900`}
        onClick={(e) => e.stopPropagation()}
      >
        <div className="flex items-center justify-between border-b border-slate-100 px-6 py-4 dark:border-slate-800">
          <div>
            <h2 className="text-lg font-extrabold text-slate-900 dark:text-white">{title}</h2>
            {subtitle && <p className="text-[11px] font-bold uppercase tracking-[0.2em] text-teal-600">{subtitle}</p>}
          </div>
          <button type="button" aria-label="关闭" className="rounded-xl p-2 text-slate-400 hover:bg-slate-100 dark:hover:bg-slate-800" onClick={onClose}>
            <X size={18} />
          </button>
        </div>
        <div className="flex-1 overflow-y-auto px-6 py-4">{children}</div>
        {footer && <div className="flex justify-end gap-3 border-t border-slate-100 px-6 py-4 dark:border-slate-800">{footer}</div>}
      </div>
    </div>,
    document.body,
  );
}
