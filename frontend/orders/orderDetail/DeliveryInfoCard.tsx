import { MapPin, Truck } from 'lucide-react';
import type { Order } from '../../core/api/types';
import { deliveryDateOf } from '../../core/format/orders';
import { GlassCard } from '../../core/ui/GlassCard';

export function DeliveryInfoCard({ order, onOpenDelivery }: { order: Order; onOpenDelivery: () => void }) {
  const date = deliveryDateOf(order);
  return (
    <GlassCard>
      <h2 className="section-title mb-2 flex items-center gap-2"><Truck size={16} />配送信息</h2>
      {order.delivery_address ? (
        <div className="text-sm text-slate-700 dark:text-slate-200">
          <p className="flex items-start gap-2"><MapPin size={14} className="mt-0.5 shrink-0" />{order.delivery_address}</p>
          {date && <p className="mt-1 text-xs text-slate-500">预计配送：{date}</p>}
        </div>
      ) : (
        <p className="text-sm italic text-slate-400">(未设置配送地址)</p>
      )}
      <button type="button" className="mt-3 w-full rounded-2xl border border-dashed border-slate-300 py-2 text-sm font-semibold text-slate-500 hover:border-teal-400 hover:text-teal-600"
        onClick={onOpenDelivery}>
        查看配送任务
      </button>
    </GlassCard>
  );
}
