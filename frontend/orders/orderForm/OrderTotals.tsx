import { formatMoney, fromFen, toFen } from '../../core/format/money';

interface OrderTotalsProps {
  total: number;
  pieces: number;
  paid: number;
}

export function OrderTotals({ total, pieces, paid }: OrderTotalsProps) {
  const totalFen = toFen(total);
  const owedFen = totalFen - toFen(paid);
  return (
    <div className="flex items-end justify-between gap-4">
      <div>
        <p className="label-tag">合计金额</p>
        <p className="text-2xl font-extrabold text-slate-900 dark:text-slate-50">{formatMoney(total)}</p>
        <p className="text-xs text-slate-400">共 {pieces} 件</p>
      </div>
      {owedFen > 0 ? (
        <p className="text-sm font-bold text-red-500">待收 {formatMoney(fromFen(owedFen))}</p>
      ) : (
        totalFen > 0 && <p className="text-sm font-bold text-green-600 dark:text-green-400">已付清</p>
      )}
    </div>
  );
}
