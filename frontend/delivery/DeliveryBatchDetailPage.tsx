import { useState } from 'react';
import { PackageX, Trash2 } from 'lucide-react';
import { formatDate } from '../core/format/dates';
import { useAppStore } from '../core/state/appStore';
import { useOrder } from '../core/state/selectors';
import { GlassCard } from '../core/ui/GlassCard';
import { MissingRecord } from '../core/ui/MissingRecord';
import { PageHeader } from '../core/ui/PageHeader';
import { Spinner } from '../core/ui/Spinner';
import { toast } from '../core/ui/toast';
import {
  BATCH_STATUS, batchCreatedAt, batchDeliveryDate, batchDriver, batchItems, batchNotes, batchStatus, itemName, type BatchStatus,
} from '../core/orders/batchFields';
import { useLoadedOrder } from '../core/orders/loadOrder';
import {
  detailsList, entryText, heldDetails, parseOrderDetails, storedList, withList, type DeliveryBatch, type OrderDetails,
} from '../core/orders/orderDetails';
import { sendFullUpdate, toastWriteFailure } from '../core/orders/orderWritesFull';

export const DELETE_BATCH_QUESTION = '确定要删除这个配送批次吗？此操作不可撤销。';

const isBatch = (entry: unknown, batchId: string): entry is DeliveryBatch =>
  entry !== null && typeof entry === 'object' && !Array.isArray(entry) && String((entry as DeliveryBatch).id) === batchId;

/**
 * The document with the batch changed (or, for null, taken out); every other
 * entry stays as it is stored, those this client cannot read included.
 */
export function changeBatch(doc: OrderDetails, batchId: string, change: Partial<DeliveryBatch> | null): OrderDetails {
  const stored = storedList(doc, 'deliveryBatches');
  const next = change === null
    ? stored.filter((b) => !isBatch(b, batchId))
    : stored.map((b) => (isBatch(b, batchId) ? { ...b, ...change } : b));
  return withList(doc, 'deliveryBatches', next);
}

export function DeliveryBatchDetailPage() {
  const { batchId, orderId } = useAppStore((s) => s.navParams);
  const navigateTo = useAppStore((s) => s.navigateTo);
  const order = useOrder(orderId);
  const { loading, loaded, setLoaded } = useLoadedOrder(orderId);
  const [busy, setBusy] = useState(false);
  const back = () => (orderId ? navigateTo('order-detail', { id: orderId }) : navigateTo('orders'));

  if (loading) return <div className="py-24"><Spinner /></div>;
  const batches = order ? detailsList(parseOrderDetails(heldDetails(order, loaded)), 'deliveryBatches') : [];
  const index = batches.findIndex((b) => batchId !== undefined && String(b.id) === batchId);
  const batch = index >= 0 ? batches[index] : undefined;
  if (!order || !batch || !batchId) {
    return <MissingRecord title="配送批次" subtitle="DELIVERY BATCH" icon={PackageX} message="批次不存在或已删除" backLabel="返回订单详情" onBack={back} />;
  }

  const write = async (change: Partial<DeliveryBatch> | null, action: string) => {
    setBusy(true);
    try {
      const { written } = await sendFullUpdate(order.id, loaded, { changeDetails: (doc) => changeBatch(doc, batchId, change) });
      setLoaded(written);
      return true;
    } catch (error) {
      toastWriteFailure(action, error);
      return false;
    } finally {
      setBusy(false);
    }
  };
  const remove = async () => {
    if (!window.confirm(DELETE_BATCH_QUESTION)) return;
    if (await write(null, '删除')) {
      toast('配送批次已删除', 'success');
      back();
    }
  };
  const save = async (change: Partial<DeliveryBatch>) => {
    if (await write(change, '保存')) toast('已保存', 'success');
  };

  return (
    <div className="page-container">
      <PageHeader title={`配送批次 #${index + 1}`} subtitle="DELIVERY BATCH" onBack={back}
        actions={<button type="button" className="btn-danger" disabled={busy} onClick={() => void remove()}><Trash2 size={15} />删除批次</button>} />
      <div className="grid grid-cols-1 gap-5 lg:grid-cols-2">
        <BatchEditor key={JSON.stringify(batch)} batch={batch} busy={busy} onSave={save} />
        <GlassCard>
          <h2 className="section-title mb-3">配送商品</h2>
          <ul className="flex flex-col gap-2" data-testid="batch-items">
            {batchItems(batch).map((item, i) => (
              <li key={i} className="flex justify-between text-sm">
                <span>{itemName(item) || '商品'}</span>
                <span className="font-semibold">{Number(item.quantity) || 0}{entryText(item.unit)}</span>
              </li>
            ))}
          </ul>
          <p className="mt-4 text-xs text-slate-400">创建于 {formatDate(batchCreatedAt(batch), 'YYYY-MM-DD HH:mm')}</p>
        </GlassCard>
      </div>
    </div>
  );
}

function BatchEditor({ batch, busy, onSave }: { batch: DeliveryBatch; busy: boolean; onSave: (change: Partial<DeliveryBatch>) => Promise<void> }) {
  const [driver, setDriver] = useState(batchDriver(batch, true));
  const [date, setDate] = useState(formatDate(batchDeliveryDate(batch), 'YYYY-MM-DD', ''));
  const [notes, setNotes] = useState(batchNotes(batch, true));
  const status = batchStatus(batch, true);
  return (
    <GlassCard className="flex flex-col gap-4">
      <label className="block">
        <span className="label-tag">配送状态</span>
        <select className="input-field mt-1" value={status} disabled={busy}
          onChange={(e) => void onSave({ status: e.target.value as BatchStatus })}>
          {(Object.keys(BATCH_STATUS) as BatchStatus[]).map((s) => <option key={s} value={s}>{BATCH_STATUS[s].label}</option>)}
        </select>
      </label>
      <div className="grid grid-cols-2 gap-3">
        <label className="block"><span className="label-tag">配送员</span>
          <input className="input-field mt-1" value={driver} placeholder="配送员姓名" onChange={(e) => setDriver(e.target.value)} /></label>
        <label className="block"><span className="label-tag">配送日期</span>
          <input type="date" className="input-field mt-1" value={date} onChange={(e) => setDate(e.target.value)} /></label>
      </div>
      <button type="button" className="btn-secondary" disabled={busy}
        onClick={() => void onSave({ driverName: driver.trim() || null, deliveryPerson: driver.trim(), deliveryDate: date || null })}>
        保存配送员和日期
      </button>
      <label className="block"><span className="label-tag">批次备注</span>
        <textarea className="input-field mt-1" rows={3} value={notes} onChange={(e) => setNotes(e.target.value)} /></label>
      <button type="button" className="btn-secondary" disabled={busy} onClick={() => void onSave({ notes })}>保存备注</button>
    </GlassCard>
  );
}
