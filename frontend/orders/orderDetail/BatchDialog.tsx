import { memo, useCallback, useMemo, useState } from 'react';
import clsx from 'clsx';
import { ChevronDown, Truck } from 'lucide-react';
import type { OrderItem, Product } from '../../core/api/types';
import { selectProduct } from '../../core/state/selectors';
import { toast } from '../../core/ui/toast';
import { clampQuantity, lineAllowances, offeredQuantity } from './batchQuantities';
import { Modal } from '../../core/ui/Modal';
import { WindowedFlowList } from '../../core/ui/WindowedFlowList';
import { withEntry, type DeliveryBatch } from '../../core/orders/orderDetails';
import { toastWriteFailure, type FullWrite } from '../../core/orders/orderWritesFull';
import { QuantityStepper } from './QuantityStepper';
import type { StaffChoice } from './useShopAndStaff';
import { Thumb } from './Thumb';

type NewStatus = 'pending' | 'delivering' | 'delivered';
const STATUSES: { value: NewStatus; label: string; colour: string }[] = [
  { value: 'pending', label: '待配送', colour: 'bg-orange-50 text-orange-600 ring-orange-400' },
  { value: 'delivering', label: '配送中', colour: 'bg-blue-50 text-blue-600 ring-blue-400' },
  { value: 'delivered', label: '已送达', colour: 'bg-green-50 text-green-600 ring-green-400' },
];

interface BatchDialogProps {
  /** The document's batches as the page shows them. */
  batches: DeliveryBatch[];
  /** The page's full-body write. */
  write: (change: FullWrite) => Promise<void>;
  lines: OrderItem[];
  products: Product[];
  staff: StaffChoice[];
  onClose: () => void;
}

export function makeBatch(
  chosen: { line: OrderItem; quantity: number }[],
  { status, notes, driver }: { status: NewStatus; notes: string; driver: string },
  now = Date.now(),
): DeliveryBatch {
  return {
    id: String(now),
    status,
    items: chosen.map(({ line, quantity }) => ({ productId: line.product_id, productName: line.product_name, quantity, unit: line.unit ?? '' })),
    notes: notes.trim(),
    driverName: driver.trim() || null,
    deliveryDate: null,
    createdAt: new Date(now).toISOString(),
  };
}

// A line's row: the stepper's 36 px and the padding around it.
const ROW_HEIGHT = 62;

interface BatchLineProps {
  line: OrderItem;
  place: number;
  remaining: number;
  quantity: number;
  pictureKey: unknown;
  onQuantity: (place: number, quantity: number) => void;
}

// One row per order line; a change of one quantity draws its row again, not all of them.
const BatchLine = memo(function BatchLine({ line, place, remaining, quantity, pictureKey, onQuantity }: BatchLineProps) {
  const done = remaining === 0;
  return (
    <li data-testid="batch-line"
      className={clsx('flex items-center gap-3 rounded-2xl p-2', done && 'opacity-50', quantity > 0 ? 'bg-teal-50 dark:bg-teal-900/20' : 'bg-slate-50 dark:bg-slate-800')}>
      <Thumb imageKey={pictureKey} size={36} />
      <div className="min-w-0 flex-1">
        <p className="truncate font-semibold">{line.product_name}</p>
        <p className="text-xs text-slate-500">{done ? '已全部分配' : `可配 ${remaining} ${line.unit ?? ''}`}</p>
      </div>
      <QuantityStepper label={line.product_name} value={quantity} max={remaining} disabled={done}
        typed={(text) => clampQuantity(text, remaining)} onChange={(n) => onQuantity(place, n)} />
      <span className="w-8 text-xs text-slate-500">{line.unit ?? ''}</span>
    </li>
  );
});

export function BatchDialog({ batches, write, lines, products, staff, onClose }: BatchDialogProps) {
  const [chosen, setChosen] = useState<Record<number, number>>({});
  const [driver, setDriver] = useState('');
  const [driversOpen, setDriversOpen] = useState(false);
  const [status, setStatus] = useState<NewStatus>('pending');
  const [notes, setNotes] = useState('');
  const [saving, setSaving] = useState(false);
  // What is left of each line depends on the order and its batches alone, not on what is typed here.
  const allowances = useMemo(() => lineAllowances(lines, batches), [lines, batches]);
  const rows = lines.map((line, i) => {
    const allowance = allowances[i];
    return { line, i, remaining: allowance.remaining, quantity: chosen[i] ?? offeredQuantity(allowance) };
  });
  const onQuantity = useCallback((place: number, n: number) => setChosen((c) => ({ ...c, [place]: n })), []);

  const confirm = async () => {
    const items = rows.filter((r) => r.quantity > 0).map((r) => ({ line: r.line, quantity: r.quantity }));
    if (items.length === 0) {
      toast('请至少选择一个商品', 'info');
      return;
    }
    const batch = makeBatch(items, { status, notes, driver });
    setSaving(true);
    try {
      await write({ changeDetails: (doc) => withEntry(doc, 'deliveryBatches', batch) });
    } catch (error) {
      toastWriteFailure('创建批次', error);
      setSaving(false);
      return;
    }
    setSaving(false);
    toast('配送批次已创建', 'success');
    onClose();
  };

  return (
    <Modal title="新建配送批次" onClose={onClose} width="max-w-2xl"
      footer={<>
        <button type="button" className="btn-ghost" onClick={onClose}>取消</button>
        <button type="button" className="btn-primary" disabled={saving} onClick={() => void confirm()}>
          <Truck size={16} />{saving ? '创建中...' : '确认创建'}
        </button>
      </>}>
      <p className="mb-3 text-xs text-slate-500">可调整本次配送的商品数量（设为 0 则不包含该商品）</p>
      <WindowedFlowList className="flex flex-col gap-2" items={rows} rowKey={({ line, i }) => line.id || i} estimate={ROW_HEIGHT}
        renderRow={({ line, i, remaining, quantity }) => (
          <BatchLine line={line} place={i} remaining={remaining} quantity={quantity}
            pictureKey={selectProduct({ products }, line.product_id)?.image_url} onQuantity={onQuantity} />
        )} />
      <p className="label-tag mt-4">指定配送员（可选）</p>
      <div className="relative mt-1">
        <button type="button" className="input-field flex items-center justify-between" onClick={() => setDriversOpen(!driversOpen)}>
          {driver ? <span>{driver}</span> : <span className="text-slate-400">未指定配送员</span>}
          <ChevronDown size={16} />
        </button>
        {driversOpen && (
          <ul role="listbox" className="absolute z-10 mt-1 w-full rounded-2xl bg-white p-1 shadow-xl dark:bg-slate-800">
            <li role="option" aria-selected={!driver} className="cursor-pointer rounded-xl px-3 py-2 hover:bg-slate-100"
              onClick={() => { setDriver(''); setDriversOpen(false); }}>未指定</li>
            {staff.map((member) => (
              <li key={member.id} role="option" aria-selected={driver === member.name} className="flex cursor-pointer justify-between rounded-xl px-3 py-2 hover:bg-slate-100"
                onClick={() => { setDriver(member.name); setDriversOpen(false); }}>
                <span>{member.name}</span><span className="text-xs text-slate-400">{member.role}</span>
              </li>
            ))}
          </ul>
        )}
      </div>
      <p className="label-tag mt-4">初始状态</p>
      <div className="mt-1 flex gap-2">
        {STATUSES.map((s) => (
          <button key={s.value} type="button" aria-pressed={status === s.value}
            className={clsx('rounded-xl px-4 py-2 text-sm font-bold', s.colour, status === s.value && 'ring-2')}
            onClick={() => setStatus(s.value)}>{s.label}</button>
        ))}
      </div>
      <p className="label-tag mt-4">批次备注（可选）</p>
      <input className="input-field mt-1" placeholder="如：下午配送、优先处理..." value={notes} onChange={(e) => setNotes(e.target.value)} />
    </Modal>
  );
}
