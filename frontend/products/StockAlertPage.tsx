import { TriangleAlert } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function StockAlertPage() {
  return <PlaceholderPage title="库存预警" subtitle="STOCK ALERT" icon={TriangleAlert} />;
}
