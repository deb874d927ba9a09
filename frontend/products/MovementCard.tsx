import clsx from 'clsx';
import { TrendingDown, TrendingUp } from 'lucide-react';
import { getImageUrl } from '../core/api/images';
import type { StockRecord } from '../core/api/types';
import { formatDate } from '../core/format/dates';
import { formatMoney } from '../core/format/money';
import { GlassCard } from '../core/ui/GlassCard';
import { hasDetails, opTypeOf, timestampMs, vouchersOf } from './movements';

interface MovementCardProps {
  record: StockRecord;
  expanded: boolean;
  onToggle: () => void;
}

export function MovementCard({ record, expanded, onToggle }: MovementCardProps) {
  const type = opTypeOf(record.operation_type);
  const vouchers = vouchersOf(record);
  const expandable = hasDetails(record);
  const unit = record.unit ?? '';
  const Trend = type.isIn ? TrendingUp : TrendingDown;
  return (
    <GlassCard padding="md" className="flex flex-col gap-2">
      <div
        className={clsx('flex items-center gap-3', expandable && 'cursor-pointer')}
        role={expandable ? 'button' : undefined}
        tabIndex={expandable ? 0 : undefined}
        aria-expanded={expandable ? expanded : undefined}
        onClick={expandable ? onToggle : undefined}
        onKeyDown={expandable ? (event) => event.key === 'Enter' && onToggle() : undefined}
      >
        <div className={clsx('flex h-10 w-10 shrink-0 items-center justify-center rounded-2xl', type.cls)}>
          <Trend size={18} aria-hidden />
        </div>
        <p className="min-w-0 truncate text-sm font-bold text-slate-900 dark:text-slate-50">{record.product_name}</p>
        <span className={clsx('badge', type.cls)}>{type.label}</span>
        {vouchers.length > 0 && <span className="badge badge-blue">凭证 {vouchers.length}</span>}
        <span className="flex-1" />
        {expandable && (
          <span className="text-xs text-slate-400" aria-hidden>
            {expanded ? '▲' : '▼'}
          </span>
        )}
      </div>
      <p className="flex flex-wrap items-baseline gap-x-3 text-sm">
        <span className={clsx('font-extrabold', type.isIn ? 'text-green-600 dark:text-green-400' : 'text-orange-500')}>
          {type.isIn ? '+' : '-'}
          {Math.abs(record.quantity)}
          {unit}
        </span>
        <span className="text-slate-500 dark:text-slate-400">
          {record.before_quantity} → {record.after_quantity}
          {unit}
        </span>
        {record.total_amount !== undefined && record.total_amount > 0 && (
          <span className="font-semibold text-slate-700 dark:text-slate-200">{formatMoney(record.total_amount)}</span>
        )}
      </p>
      <p className="text-xs text-slate-400">
        {formatDate(timestampMs(record.timestamp), 'YYYY-MM-DD HH:mm')}
        {record.operated_by && ` · ${record.operated_by}`}
        {record.supplier_name && ` · ${record.supplier_name}`}
      </p>
      {record.reason && <p className="text-sm text-slate-600 dark:text-slate-300">{record.reason}</p>}
      {record.note && <p className="text-sm italic text-slate-500 dark:text-slate-400">{record.note}</p>}
      {expanded && expandable && (
        <div className="mt-1 flex flex-col gap-2 rounded-2xl bg-slate-50 p-3 dark:bg-slate-800/50">
          {record.batch_number && (
            <p className="text-xs text-slate-600 dark:text-slate-300">批次号：{record.batch_number}</p>
          )}
          {vouchers.length > 0 && (
            <>
              <p className="text-xs text-slate-600 dark:text-slate-300">凭证图片 ({vouchers.length})</p>
              <div className="flex flex-wrap gap-2">
                {vouchers.map((key, index) => (
                  <img
                    key={`${index}-${key}`}
                    src={getImageUrl(key)}
                    alt={`凭证${index + 1}`}
                    className="h-20 w-20 cursor-pointer rounded-xl object-cover"
                    onClick={(event) => {
                      event.stopPropagation();
                      window.open(getImageUrl(key), '_blank', 'noopener');
                    }}
                  />
                ))}
              </div>
            </>
          )}
        </div>
      )}
    </GlassCard>
  );
}
