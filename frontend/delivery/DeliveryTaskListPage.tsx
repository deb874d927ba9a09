import { ListChecks } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function DeliveryTaskListPage() {
  return <PlaceholderPage title="配送任务" subtitle="DELIVERY TASKS" icon={ListChecks} />;
}
