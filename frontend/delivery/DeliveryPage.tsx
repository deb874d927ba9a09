import { ListChecks } from 'lucide-react';
import { useAppStore } from '../core/state/appStore';
import { PageHeader } from '../core/ui/PageHeader';
import { TaskList } from './TaskList';

export function DeliveryPage() {
  const navigateTo = useAppStore((s) => s.navigateTo);
  return (
    <div className="page-container">
      <PageHeader title="配送管理" subtitle="DELIVERY MANAGEMENT"
        actions={<button type="button" className="btn-ghost" onClick={() => navigateTo('delivery-task-list')}><ListChecks size={15} />全部任务</button>} />
      <TaskList />
    </div>
  );
}
