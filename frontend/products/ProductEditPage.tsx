import { PackageOpen } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function ProductEditPage() {
  return <PlaceholderPage title="编辑商品" subtitle="EDIT PRODUCT" icon={PackageOpen} />;
}
