import { ShoppingCart } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function OrderListPage() {
  return <PlaceholderPage title="订单管理" subtitle="ORDER MANAGEMENT" icon={ShoppingCart} />;
}
