import { Truck } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function DeliveryPage() {
  return <PlaceholderPage title="配送管理" subtitle="DELIVERY MANAGEMENT" icon={Truck} />;
}
