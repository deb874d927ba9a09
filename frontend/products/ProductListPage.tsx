import { Package } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function ProductListPage() {
  return <PlaceholderPage title="商品管理" subtitle="PRODUCT MANAGEMENT" icon={Package} />;
}
