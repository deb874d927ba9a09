// The left column's first three cards: who bought, the status and payment, the amounts.
import { PAYMENT_STATUS_LABELS, type Customer, type Order, type PaymentStatus } from '../../core/api/types';
import { formatMoney } from '../../core/format/money';
import { GlassCard } from '../../core/ui/GlassCard';
import { AmountRow } from './AmountRow';
import type { OrderAmounts } from '../../core/orders/orderAmounts';
import { OrderStatusSelect } from './OrderStatusSelect';
import { Thumb } from './Thumb';

const BADGE: Record<PaymentStatus, string> = { paid: 'badge-green', partial: 'badge-orange', unpaid: 'badge-red' };
const money = (value: number) => formatMoney(value, '￥');

export function CustomerCard({ order, customer, onOpen }: { order: Order; customer?: Customer; onOpen: (id: string) => void }) {
  return (
    <GlassCard>
      <h2 className="section-title mb-3">客户信息</h2>
      {customer ? (
        <div className="item-row" role="button" tabIndex={0} onClick={() => onOpen(customer.id)}
          onKeyDown={(e) => e.key === 'Enter' && onOpen(customer.id)}>
          {customer.avatar_url ? (
            <Thumb imageKey={customer.avatar_url} size={48} />
          ) : (
            <div className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-[image:var(--brand-gradient)] text-lg font-bold text-white">
              {customer.name.charAt(0)}
            </div>
          )}
          <div className="min-w-0">
            <p className="font-bold text-slate-800 dark:text-slate-100">{customer.name}</p>
            {customer.phone && <p className="text-xs text-slate-500">{customer.phone}</p>}
            {customer.address && <p className="truncate text-xs text-slate-500">{customer.address}</p>}
          </div>
        </div>
      ) : (
        <p className="font-bold text-slate-700 dark:text-slate-200">{order.customer_name || '未知客户'}</p>
      )}
    </GlassCard>
  );
}

export function StatusCard({ order, amounts }: { order: Order; amounts: OrderAmounts }) {
  return (
    <GlassCard>
      <OrderStatusSelect orderId={order.id} currentStatus={order.status} />
      <p className="label-tag mt-4">付款状态</p>
      <div className="mt-1 flex items-center gap-3">
        <span className={`badge ${BADGE[amounts.badge]}`} data-testid="payment-badge">
          {PAYMENT_STATUS_LABELS[amounts.badge]}
        </span>
        <span className="text-sm text-slate-500">已付 {money(amounts.paid)}</span>
      </div>
    </GlassCard>
  );
}

export function AmountCard({ order, amounts }: { order: Order; amounts: OrderAmounts }) {
  const discount = Number(order.discount) || 0;
  return (
    <GlassCard>
      <h2 className="section-title mb-2">金额汇总</h2>
      <div data-testid="amounts">
        <AmountRow label="商品总额" value={money(amounts.goodsTotal)} />
        {amounts.restockAmount > 0 && <AmountRow label="加购金额" value={`+${money(amounts.restockAmount)}`} color="text-blue-500" />}
        {amounts.returnAmount > 0 && <AmountRow label="退货金额" value={`-${money(amounts.returnAmount)}`} color="text-orange-500" />}
        {discount > 0 && <AmountRow label="折扣" value={`-${money(discount)}`} color="text-green-600" />}
        <div className="divider my-2" />
        <AmountRow label="实收金额" value={money(amounts.receivable)} bold />
        <AmountRow label="已付金额" value={money(amounts.paid)} color="text-green-600" />
        <AmountRow label="待收金额" value={money(amounts.unpaid)} color={amounts.unpaid > 0 ? 'text-red-500' : 'text-slate-400'} />
      </div>
    </GlassCard>
  );
}
