import { useAppStore } from '../core/state/appStore';
import { PageHeader } from '../core/ui/PageHeader';
import { TaskList } from './TaskList';

export function DeliveryTaskListPage() {
  const navigateTo = useAppStore((s) => s.navigateTo);
  return (
    <div className="page-container">
      <PageHeader title="配送任务" subtitle="DELIVERY TASKS" onBack={() => navigateTo('delivery')} />
      <TaskList />
    </div>
  );
}
