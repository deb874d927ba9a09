import { Boxes } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function DeliveryBatchDetailPage() {
  return <PlaceholderPage title="配送批次" subtitle="DELIVERY BATCH" icon={Boxes} />;
}
