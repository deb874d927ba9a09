import { ClipboardList } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function DeliveryTaskDetailPage() {
  return <PlaceholderPage title="配送任务详情" subtitle="DELIVERY TASK DETAIL" icon={ClipboardList} />;
}
