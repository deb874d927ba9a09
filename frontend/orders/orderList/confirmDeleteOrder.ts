import type { Order } from '../../core/api/types';
import { failureToast } from '../../core/format/failure';
import { orderWrites } from '../../core/state/records';
import { toast } from '../../core/ui/toast';

/**
 * Asks, then deletes the order on the service and takes it out of the list;
 * its cached row stays until a pull. Resolves true when the order is gone.
 */
export async function confirmDeleteOrder(order: Order): Promise<boolean> {
  if (!window.confirm(`确定删除订单？客户：${order.customer_name || '未知'}`)) return false;
  try {
    await orderWrites.remove(order.id);
  } catch (error) {
    toast(failureToast('删除', error), 'error');
    return false;
  }
  toast('订单已删除', 'success');
  return true;
}
