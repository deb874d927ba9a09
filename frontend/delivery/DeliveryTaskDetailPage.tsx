import { useEffect, useState, type ReactNode } from 'react';
import { ClipboardX } from 'lucide-react';
import { apiClient } from '../core/api/client';
import type { DeliveryTask } from '../core/api/types';
import { formatDate } from '../core/format/dates';
import { orderLabel } from '../core/format/orders';
import { useAppStore } from '../core/state/appStore';
import { orderById } from '../core/state/selectors';
import { GlassCard } from '../core/ui/GlassCard';
import { MissingRecord } from '../core/ui/MissingRecord';
import { PageHeader } from '../core/ui/PageHeader';
import { Spinner } from '../core/ui/Spinner';
import { taskOrderIds, taskStatus } from './taskFields';

type Loaded = { id: string; task: DeliveryTask | null };

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div>
      <p className="label-tag">{label}</p>
      <p className="mt-0.5 text-sm text-slate-800 dark:text-slate-100">{children}</p>
    </div>
  );
}

/** One task, read from the service each time the page's id changes. */
export function DeliveryTaskDetailPage() {
  const id = useAppStore((s) => s.navParams.id);
  const navigateTo = useAppStore((s) => s.navigateTo);
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  useEffect(() => {
    if (!id) return;
    let current = true;
    apiClient
      .getDeliveryTask(id)
      .then((task) => current && setLoaded({ id, task: task.id ? task : null }))
      .catch((error: unknown) => {
        console.error('加载配送任务失败:', error);
        if (current) setLoaded({ id, task: null });
      });
    return () => {
      current = false;
    };
  }, [id]);

  const back = () => navigateTo('delivery');
  if (id && loaded?.id !== id) return <div className="py-24"><Spinner /></div>;
  const task = id ? loaded?.task : null;
  if (!task) {
    return <MissingRecord title="配送任务详情" subtitle="DELIVERY TASK DETAIL" icon={ClipboardX} message="配送任务不存在" backLabel="返回配送管理" onBack={back} />;
  }
  const status = taskStatus(task.status);
  return (
    <div className="page-container">
      <PageHeader title="配送任务详情" subtitle="DELIVERY TASK DETAIL" onBack={back} />
      <GlassCard padding="lg" className="flex flex-col gap-4">
        <div className="flex items-center gap-3">
          <p className="text-xl font-extrabold" data-testid="task-number">{task.task_number || task.id.slice(0, 8).toUpperCase()}</p>
          <span className={`badge ${status.badge}`}>{status.label}</span>
        </div>
        <div className="grid grid-cols-2 gap-4 lg:grid-cols-3">
          <Field label="配送员">{task.driver_name || '未指定'}</Field>
          <Field label="联系电话">{task.driver_phone || '—'}</Field>
          <Field label="计划时间">{[task.scheduled_date, task.scheduled_time].filter(Boolean).join(' ') || '未排期'}</Field>
          <Field label="优先级">{task.priority}</Field>
          <Field label="创建时间">{formatDate(task.created_at, 'YYYY-MM-DD HH:mm')}</Field>
          <Field label="完成时间">{formatDate(task.completed_at, 'YYYY-MM-DD HH:mm')}</Field>
        </div>
        {task.notes && <Field label="备注">{task.notes}</Field>}
        <div>
          <p className="label-tag">配送订单</p>
          <ul className="mt-1">
            {taskOrderIds(task).map((orderId) => {
              const order = orderById(orderId);
              return (
                <li key={orderId}>
                  {order ? (
                    <button type="button" className="item-row w-full" onClick={() => navigateTo('order-detail', { id: orderId })}>
                      #{orderLabel(order)} · {order.customer_name}
                    </button>
                  ) : (
                    <span className="text-sm text-slate-400">#{orderId.slice(0, 8).toUpperCase()}</span>
                  )}
                </li>
              );
            })}
          </ul>
        </div>
      </GlassCard>
    </div>
  );
}
