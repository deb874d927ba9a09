import { PackagePlus } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function ProductAddPage() {
  return <PlaceholderPage title="添加商品" subtitle="ADD PRODUCT" icon={PackagePlus} />;
}
