import { memo, useCallback, useMemo, useState } from 'react';
import { Undo2 } from 'lucide-react';
import type { OrderItem } from '../../core/api/types';
import { toast } from '../../core/ui/toast';
import { Modal } from '../../core/ui/Modal';
import { WindowedFlowList } from '../../core/ui/WindowedFlowList';
import { returnedQuantities, toNumber } from '../../core/orders/orderAmounts';
import { detailsList, withEntry, type OrderDetails, type ReturnRecord } from '../../core/orders/orderDetails';
import { toastWriteFailure, WriteRefused, type FullWrite } from '../../core/orders/orderWritesFull';
import { QuantityStepper } from './QuantityStepper';

/** What a confirmed return records: the chosen quantities of the order's lines, as other clients record them. */
export function makeReturnRecord(chosen: { line: OrderItem; quantity: number }[], now = Date.now()): ReturnRecord {
  return {
    id: String(now),
    createdAt: now,
    items: chosen.map(({ line, quantity }) => ({
      orderItemId: line.id,
      productName: line.product_name,
      productId: line.product_id,
      quantity,
      unit: line.unit ?? '',
    })),
    remark: '',
    proofs: [],
  };
}

/** What can still be returned of each line: what was bought less what the records took back. */
export function returnableQuantities(lines: readonly OrderItem[], records: readonly ReturnRecord[]): number[] {
  const returned = returnedQuantities(lines, records);
  return lines.map((line, i) => Math.max(0, toNumber(line.quantity) - returned[i]));
}

/**
 * The document with the return recorded, checked against the returns it
 * holds already: the page may have shown fewer (a cached order carries no
 * document, and another till may have recorded one meanwhile), and a line
 * is never returned past what was bought.
 */
export function recordReturn(
  doc: OrderDetails,
  chosen: readonly { line: OrderItem; quantity: number }[],
  lines: readonly OrderItem[],
  record: ReturnRecord,
): OrderDetails {
  const left = returnableQuantities(lines, detailsList(doc, 'returnRecords'));
  for (const { line, quantity } of chosen) {
    const remaining = left[lines.indexOf(line)] ?? 0;
    if (quantity > remaining) throw new WriteRefused(`退货数量超过可退数量：${line.product_name} 还可退 ${remaining}${line.unit ?? ''}`);
  }
  return withEntry(doc, 'returnRecords', record);
}

interface ReturnDialogProps {
  /** The document's returns as the page shows them. */
  returns: ReturnRecord[];
  /** The page's full-body write. */
  write: (change: FullWrite) => Promise<void>;
  lines: OrderItem[];
  onClose: () => void;
}

// A line's row: its name over what was bought and returned.
const ROW_HEIGHT = 40;

interface ReturnLineProps {
  line: OrderItem;
  place: number;
  returned: number;
  returnable: number;
  quantity: number;
  onQuantity: (place: number, quantity: number) => void;
}

// One row per order line; a change of one quantity draws its row again, not all of them.
const ReturnLine = memo(function ReturnLine({ line, place, returned, returnable, quantity, onQuantity }: ReturnLineProps) {
  return (
    <li className="flex items-center gap-3" data-testid="return-line">
      <div className="min-w-0 flex-1">
        <p className="truncate font-semibold">{line.product_name}</p>
        <p className="text-xs text-slate-400">
          已购 {line.quantity}{line.unit ?? ''}{returned > 0 && ` · 已退 ${returned}${line.unit ?? ''}`}
        </p>
      </div>
      <QuantityStepper label={line.product_name} value={quantity} max={returnable} onChange={(n) => onQuantity(place, n)} />
    </li>
  );
});

export function ReturnDialog({ returns, write, lines, onClose }: ReturnDialogProps) {
  const [quantities, setQuantities] = useState<Record<number, number>>({});
  const [saving, setSaving] = useState(false);
  // What can still be returned of a line: what was bought less what the document's returns took back.
  const returned = useMemo(() => returnedQuantities(lines, returns), [lines, returns]);
  const returnable = useMemo(() => lines.map((line, i) => Math.max(0, toNumber(line.quantity) - returned[i])), [lines, returned]);
  const onQuantity = useCallback((place: number, n: number) => setQuantities((q) => ({ ...q, [place]: n })), []);
  const places = useMemo(() => lines.map((_, i) => i), [lines]);

  const confirm = async () => {
    const chosen = lines.map((line, i) => ({ line, quantity: quantities[i] ?? 0 })).filter((c) => c.quantity > 0);
    if (chosen.length === 0) {
      toast('请选择要退货的商品数量', 'info');
      return;
    }
    const record = makeReturnRecord(chosen);
    setSaving(true);
    try {
      await write({ changeDetails: (doc) => recordReturn(doc, chosen, lines, record) });
    } catch (error) {
      toastWriteFailure('操作', error);
      setSaving(false);
      return;
    }
    setSaving(false);
    setQuantities({});
    toast('退货操作成功', 'success');
    onClose();
  };

  return (
    <Modal title="选择退货商品" onClose={onClose}
      footer={<>
        <button type="button" className="btn-ghost" onClick={onClose}>取消</button>
        <button type="button" className="btn-primary !bg-none !bg-orange-500" onClick={() => void confirm()}>
          <Undo2 size={16} />确认退货
        </button>
      </>}>
      <p className="mb-3 text-xs text-slate-500">请填写各商品的退货数量（0 表示不退）</p>
      <WindowedFlowList className="flex flex-col gap-2" items={places} rowKey={(i) => lines[i].id || i} estimate={ROW_HEIGHT}
        renderRow={(i) => (
          <ReturnLine line={lines[i]} place={i} returned={returned[i]} returnable={returnable[i]} quantity={quantities[i] ?? 0}
            onQuantity={onQuantity} />
        )} />
      {saving && <p className="mt-2 text-xs text-slate-400">保存中...</p>}
    </Modal>
  );
}
