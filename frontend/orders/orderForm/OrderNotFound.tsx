import { SearchX } from 'lucide-react';
import { navigateTo } from '../../core/state/appStore';
import { MissingRecord } from '../../core/ui/MissingRecord';

/** The edited order is not in the order list (deleted, or not loaded): nothing to edit, and nothing to create instead. */
export function OrderNotFound() {
  return (
    <MissingRecord title="编辑订单" subtitle="EDIT ORDER" icon={SearchX} message="订单不存在" backLabel="返回订单列表"
      onBack={() => navigateTo('orders')} />
  );
}
