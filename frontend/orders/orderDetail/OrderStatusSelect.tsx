import { useState } from 'react';
import { ORDER_STATUS_LABELS, type OrderStatus } from '../../core/api/types';
import { failureToast } from '../../core/format/failure';
import { orderWrites } from '../../core/state/records';
import { toast } from '../../core/ui/toast';
import { statusBody } from '../../core/orders/orderPayload';

const CHOICES = Object.entries(ORDER_STATUS_LABELS) as [OrderStatus, string][];

/** Any status may follow any other; the choice is sent alone and shown once the service has taken it. */
export function OrderStatusSelect({ orderId, currentStatus }: { orderId: string; currentStatus: OrderStatus }) {
  const [busy, setBusy] = useState(false);
  const choose = async (status: OrderStatus) => {
    setBusy(true);
    try {
      await orderWrites.update(orderId, statusBody(status), (listed) => ({ ...listed, status }));
    } catch (error) {
      toast(failureToast('更新', error), 'error');
    } finally {
      setBusy(false);
    }
  };
  return (
    <label className="block">
      <span className="label-tag">订单状态</span>
      <select
        className="input-field mt-1"
        value={currentStatus}
        disabled={busy}
        onChange={(e) => void choose(e.target.value as OrderStatus)}
      >
        {CHOICES.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
    </label>
  );
}
