import { ReceiptText } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function OrderDetailPage() {
  return <PlaceholderPage title="订单详情" subtitle="ORDER DETAIL" icon={ReceiptText} />;
}
