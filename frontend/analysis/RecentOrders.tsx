import { ChevronRight, ShoppingCart } from 'lucide-react';
import clsx from 'clsx';
import { ORDER_STATUS_LABELS, type Order } from '../core/api/types';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';
import { LoadingState } from '../core/ui/LoadingState';
import { formatDate } from '../core/format/dates';
import { formatMoney } from '../core/format/money';
import { ORDER_STATUS_BADGE, orderLabel } from '../core/format/orders';

interface RecentOrdersProps {
  orders: Order[];
  /** The order list is empty only because the pull has not ended yet. */
  awaiting?: boolean;
  onOpen: (id: string) => void;
  onShowAll: () => void;
}

export function RecentOrders({ orders, awaiting = false, onOpen, onShowAll }: RecentOrdersProps) {
  return (
    <GlassCard padding="lg">
      <div className="mb-3 flex items-center justify-between">
        <h2 className="section-title">最近订单</h2>
        <button type="button" className="btn-ghost text-sm" onClick={onShowAll}>
          全部
          <ChevronRight size={16} />
        </button>
      </div>
      {orders.length === 0 && awaiting ? (
        <LoadingState />
      ) : orders.length === 0 ? (
        <EmptyState icon={ShoppingCart} title="暂无订单" hint="开单后，最新的订单会显示在这里。" />
      ) : (
        <ul className="flex flex-col">
          {orders.map((order) => (
            <li key={order.id}>
              <div className="item-row" role="button" tabIndex={0} onClick={() => onOpen(order.id)}
                onKeyDown={(e) => e.key === 'Enter' && onOpen(order.id)}>
                <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-2xl bg-slate-100 text-xs font-bold text-slate-500 dark:bg-slate-800 dark:text-slate-300">
                  {(order.customer_name || '散').charAt(0)}
                </div>
                <div className="min-w-0 flex-1">
                  <p className="truncate text-sm font-bold text-slate-800 dark:text-slate-100">
                    {order.customer_name || '散客'}
                  </p>
                  <p className="truncate text-xs text-slate-400">
                    #{orderLabel(order)} · {formatDate(order.created_at, 'MM-DD HH:mm')}
                  </p>
                </div>
                <span className={clsx('badge', ORDER_STATUS_BADGE[order.status] ?? 'badge-slate')}>
                  {ORDER_STATUS_LABELS[order.status] ?? order.status}
                </span>
                <p className="w-24 shrink-0 text-right text-sm font-extrabold text-slate-900 dark:text-white">
                  {formatMoney(order.total_amount)}
                </p>
              </div>
            </li>
          ))}
        </ul>
      )}
    </GlassCard>
  );
}
