import { ClipboardList, Printer, X } from 'lucide-react';

interface MultiSelectBarProps {
  selectedCount: number;
  onSelectAll: () => void;
  onPrint: () => void;
  onSummarize: () => void;
  onClose: () => void;
}

export function MultiSelectBar({ selectedCount, onSelectAll, onPrint, onSummarize, onClose }: MultiSelectBarProps) {
  return (
    <div
      role="toolbar"
      aria-label="多选"
      className="glass-card mb-5 flex animate-fade-in items-center gap-3 border-teal-500/40 px-5 py-3"
    >
      <span className="text-sm font-bold text-teal-700 dark:text-teal-300">已选 {selectedCount} 条</span>
      <div className="ml-auto flex items-center gap-2">
        <button type="button" className="btn-ghost text-sm" onClick={onSelectAll}>
          全选
        </button>
        <button type="button" className="btn-ghost flex items-center gap-1.5 text-sm" onClick={onPrint}>
          <Printer size={15} />
          批量打印
        </button>
        <button type="button" className="btn-ghost flex items-center gap-1.5 text-sm" onClick={onSummarize}>
          <ClipboardList size={15} />
          汇总商品
        </button>
        <button type="button" aria-label="退出多选" title="退出多选" className="btn-ghost px-2" onClick={onClose}>
          <X size={16} />
        </button>
      </div>
    </div>
  );
}
