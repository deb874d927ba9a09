import { Warehouse } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function InventoryPage() {
  return <PlaceholderPage title="库存管理" subtitle="INVENTORY" icon={Warehouse} />;
}
