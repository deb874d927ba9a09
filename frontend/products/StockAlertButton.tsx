import { TriangleAlert } from 'lucide-react';
import { useAppStore } from '../core/state/appStore';

/** The orange button that opens the low-stock page. */
export function StockAlertButton({ label }: { label: string }) {
  const navigateTo = useAppStore((s) => s.navigateTo);
  return (
    <button
      type="button"
      onClick={() => navigateTo('stock-alert')}
      className="flex items-center gap-1.5 rounded-2xl bg-orange-50 px-4 py-2.5 text-sm font-bold text-orange-600 transition-colors hover:bg-orange-100 dark:bg-orange-900/30 dark:text-orange-300"
    >
      <TriangleAlert size={16} aria-hidden />
      {label}
    </button>
  );
}
