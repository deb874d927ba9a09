import { useMemo, useState } from 'react';
import clsx from 'clsx';
import { FilePlus2, MapPin, Pencil, Phone, ReceiptText, StickyNote, Trash2 } from 'lucide-react';
import { ORDER_STATUS_LABELS, PAYMENT_STATUS_LABELS } from '../core/api/types';
import { formatDate } from '../core/format/dates';
import { failureToast } from '../core/format/failure';
import { formatMoney } from '../core/format/money';
import { newestFirst, orderLabel } from '../core/format/orders';
import { useAppStore } from '../core/state/appStore';
import { customerWrites } from '../core/state/records';
import { useAwaitingList, useCustomer, useOrdersOfCustomer } from '../core/state/selectors';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';
import { LoadingState } from '../core/ui/LoadingState';
import { PageHeader } from '../core/ui/PageHeader';
import { toast } from '../core/ui/toast';
import { CustomerAvatar } from './CustomerAvatar';
import { customerFinances } from './customerFields';
import { CustomerNotFound } from './CustomerNotFound';

function Figure({ label, value, tone }: { label: string; value: string; tone?: string }) {
  return (
    <div className="rounded-2xl bg-slate-50 p-4 dark:bg-slate-800/50">
      <p className="label-tag">{label}</p>
      <p className={clsx('mt-1 text-xl font-extrabold text-slate-900 dark:text-white', tone)}>{value}</p>
    </div>
  );
}

export function CustomerDetailPage() {
  const id = useAppStore((s) => s.navParams.id);
  const customer = useCustomer(id);
  const own = useOrdersOfCustomer(id);
  // The customer's history is empty for now only while no order at all has come.
  const awaitingOrders = useAwaitingList(useAppStore((s) => s.orders));
  const navigateTo = useAppStore((s) => s.navigateTo);
  const [deleting, setDeleting] = useState(false);
  const history = useMemo(() => newestFirst(own), [own]);

  if (!customer) return <CustomerNotFound onBack={() => navigateTo('customers')} />;
  const f = customerFinances(own);

  const remove = async () => {
    if (!window.confirm(`确定要删除客户“${customer.name}”吗？`)) return;
    setDeleting(true);
    try {
      await customerWrites.remove(customer.id);
    } catch (error) {
      toast(failureToast('删除', error), 'error');
      setDeleting(false);
      return;
    }
    toast('客户已删除', 'success');
    navigateTo('customers');
  };

  return (
    <div className="page-container">
      <PageHeader
        title="客户详情"
        subtitle="CUSTOMER DETAIL"
        onBack={() => navigateTo('customers')}
        actions={
          <>
            <button type="button" className="btn-ghost" onClick={() => navigateTo('customer-edit', { id: customer.id })}>
              <Pencil size={15} />
              编辑
            </button>
            <button type="button" className="btn-ghost text-red-500" onClick={() => void remove()} disabled={deleting}>
              <Trash2 size={15} />
              删除
            </button>
            <button type="button" className="btn-primary" onClick={() => navigateTo('order-create', { customerId: customer.id })}>
              <FilePlus2 size={16} />
              新建订单
            </button>
          </>
        }
      />
      <div className="grid grid-cols-1 gap-5 lg:grid-cols-[minmax(0,1fr)_minmax(0,2fr)]">
        <GlassCard padding="lg" className="flex flex-col gap-4">
          <div className="flex items-center gap-4">
            <CustomerAvatar customer={customer} large />
            <div className="min-w-0">
              <p className="truncate text-xl font-extrabold text-slate-900 dark:text-white">{customer.name}</p>
              {customer.region && <span className="badge badge-teal mt-1">{customer.region}</span>}
            </div>
          </div>
          <div className="divider my-0" />
          <p className="flex items-center gap-2 text-sm text-slate-600 dark:text-slate-300"><Phone size={14} />{customer.phone || '未留电话'}</p>
          <p className="flex items-center gap-2 text-sm text-slate-600 dark:text-slate-300"><MapPin size={14} />{customer.address || '未填写地址'}</p>
          {customer.notes && (
            <p className="flex items-start gap-2 text-sm text-slate-600 dark:text-slate-300"><StickyNote size={14} className="mt-0.5 shrink-0" />{customer.notes}</p>
          )}
        </GlassCard>
        <div className="flex flex-col gap-5">
          <div className="grid grid-cols-2 gap-3 xl:grid-cols-4">
            <Figure label="订单数" value={String(f.orderCount)} />
            <Figure label="消费总额" value={formatMoney(f.total)} />
            <Figure label="已付款" value={formatMoney(f.paid)} tone="text-green-600 dark:text-green-400" />
            <Figure label="待收款" value={formatMoney(f.outstanding)} tone={f.outstanding > 0 ? 'text-orange-500' : undefined} />
          </div>
          <GlassCard padding="lg">
            <h2 className="section-title mb-3">历史订单</h2>
            {history.length === 0 ? (
              awaitingOrders ? <LoadingState /> : <EmptyState icon={ReceiptText} title="暂无订单" />
            ) : (
              <ul>
                {history.map((o) => (
                  <li key={o.id}>
                    <div className="item-row" role="button" tabIndex={0}
                      onClick={() => navigateTo('order-detail', { id: o.id })}
                      onKeyDown={(e) => e.key === 'Enter' && navigateTo('order-detail', { id: o.id })}>
                      <div className="min-w-0 flex-1">
                        <p className="text-sm font-bold text-slate-800 dark:text-slate-100">
                          #{orderLabel(o)}
                        </p>
                        <p className="text-xs text-slate-400">
                          {formatDate(o.created_at, 'YYYY-MM-DD HH:mm')}
                        </p>
                      </div>
                      <span className="badge badge-slate">{ORDER_STATUS_LABELS[o.status] ?? o.status}</span>
                      <span className="badge badge-blue">{PAYMENT_STATUS_LABELS[o.payment_status] ?? o.payment_status}</span>
                      <p className="w-24 text-right text-sm font-extrabold text-slate-900 dark:text-white">{formatMoney(o.total_amount)}</p>
                    </div>
                  </li>
                ))}
              </ul>
            )}
          </GlassCard>
        </div>
      </div>
    </div>
  );
}
