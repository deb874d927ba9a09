import { Store } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function ShopInfoPage() {
  return <PlaceholderPage title="店铺信息" subtitle="SHOP INFORMATION" icon={Store} />;
}
