import { Package } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function ProductDetailPage() {
  return <PlaceholderPage title="商品详情" subtitle="PRODUCT DETAIL" icon={Package} />;
}
