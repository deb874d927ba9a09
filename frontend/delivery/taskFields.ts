import type { DeliveryTask } from '../core/api/types';

const STATUS: Record<string, { label: string; badge: string }> = {
  draft: { label: '草稿', badge: 'badge-slate' },
  pending: { label: '待配送', badge: 'badge-orange' },
  in_progress: { label: '配送中', badge: 'badge-blue' },
  completed: { label: '已完成', badge: 'badge-green' },
  failed: { label: '配送失败', badge: 'badge-red' },
};

/** A status the client does not know is shown as the service wrote it. */
export const taskStatus = (status: string) => STATUS[status] ?? { label: status, badge: 'badge-slate' };

/** The task's orders: `order_ids` holds the JSON text of a list of ids. */
export function taskOrderIds(task: Pick<DeliveryTask, 'order_ids'>): string[] {
  try {
    const ids: unknown = JSON.parse(task.order_ids);
    return Array.isArray(ids) ? ids.map(String) : [];
  } catch {
    return [];
  }
}
