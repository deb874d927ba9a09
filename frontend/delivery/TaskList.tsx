import { useEffect, useState } from 'react';
import { CalendarClock, ClipboardList, User } from 'lucide-react';
import { apiClient } from '../core/api/client';
import type { DeliveryTask } from '../core/api/types';
import { useAppStore } from '../core/state/appStore';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';
import { Spinner } from '../core/ui/Spinner';
import { taskOrderIds, taskStatus } from './taskFields';

/** The shop's delivery tasks; a click opens one. A failed read is logged and shows the empty list. */
export function TaskList() {
  const navigateTo = useAppStore((s) => s.navigateTo);
  const [tasks, setTasks] = useState<DeliveryTask[] | null>(null);
  useEffect(() => {
    let current = true;
    apiClient
      .getDeliveryTasks()
      .then((list) => current && setTasks(list))
      .catch((error: unknown) => {
        console.error('加载配送任务失败:', error);
        if (current) setTasks([]);
      });
    return () => {
      current = false;
    };
  }, []);

  if (tasks === null) return <div className="py-16"><Spinner /></div>;
  if (tasks.length === 0) return <GlassCard padding="lg"><EmptyState icon={ClipboardList} title="暂无配送任务" /></GlassCard>;
  return (
    <div className="flex flex-col gap-3" data-testid="task-list">
      {tasks.map((task) => {
        const status = taskStatus(task.status);
        return (
          <GlassCard key={task.id} hover onClick={() => navigateTo('delivery-task-detail', { id: task.id })}>
            <div className="flex items-center gap-3">
              <p className="font-bold text-slate-800 dark:text-slate-100">{task.task_number || task.id.slice(0, 8).toUpperCase()}</p>
              <span className={`badge ${status.badge}`}>{status.label}</span>
              <span className="ml-auto text-xs text-slate-400">{taskOrderIds(task).length} 个订单</span>
            </div>
            <div className="mt-2 flex gap-5 text-xs text-slate-500">
              <span className="flex items-center gap-1"><User size={12} />{task.driver_name || '未指定配送员'}</span>
              <span className="flex items-center gap-1"><CalendarClock size={12} />{[task.scheduled_date, task.scheduled_time].filter(Boolean).join(' ') || '未排期'}</span>
            </div>
          </GlassCard>
        );
      })}
    </div>
  );
}
