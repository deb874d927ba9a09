import { useState } from 'react';
import type { Product } from '../../core/api/types';
import { formatMoney } from '../../core/format/money';
import { toast } from '../../core/ui/toast';
import { Modal } from '../../core/ui/Modal';
import { toNumber } from '../../core/orders/orderAmounts';
import { withEntry, type RestockRecord } from '../../core/orders/orderDetails';
import { toastWriteFailure, type FullWrite } from '../../core/orders/orderWritesFull';
import { QuantityStepper } from './QuantityStepper';
import { Thumb } from './Thumb';

const SHOWN = 30;

interface RestockDialogProps {
  orderId: string;
  /** The page's full-body write. */
  write: (change: FullWrite) => Promise<void>;
  products: Product[];
  onClose: () => void;
  onSaved: () => void;
}

export function makeRestockRecord(orderId: string, chosen: { product: Product; quantity: number }[], now = Date.now()): RestockRecord {
  return {
    id: String(now),
    orderId,
    items: chosen.map(({ product, quantity }) => ({
      orderItemId: product.id,
      productName: product.name,
      quantity,
      unit: product.unit ?? '',
      price: toNumber(product.sell_price),
    })),
    createdAt: now,
  };
}

/** Goods added to the order later: they enter the amounts only, never the total or the stock. */
export function RestockDialog({ orderId, write, products, onClose, onSaved }: RestockDialogProps) {
  const [search, setSearch] = useState('');
  const [quantities, setQuantities] = useState<Record<string, number>>({});
  const [saving, setSaving] = useState(false);
  const shown = products.filter((p) => p.is_active && (p.name.includes(search) || (p.spec ?? '').includes(search))).slice(0, SHOWN);
  const chosenCount = products.filter((p) => (quantities[p.id] ?? 0) > 0).length;

  const confirm = async () => {
    const chosen = products.filter((p) => (quantities[p.id] ?? 0) > 0).map((product) => ({ product, quantity: quantities[product.id] }));
    if (chosen.length === 0) {
      toast('请选择要加购的商品数量', 'info');
      return;
    }
    const record = makeRestockRecord(orderId, chosen);
    setSaving(true);
    try {
      await write({ changeDetails: (doc) => withEntry(doc, 'restockRecords', record) });
    } catch (error) {
      toastWriteFailure('加购', error);
      setSaving(false);
      return;
    }
    setSaving(false);
    onSaved();
  };

  return (
    <Modal title="加购商品" onClose={onClose}
      footer={<>
        <button type="button" className="btn-ghost" onClick={onClose}>取消</button>
        <button type="button" className="btn-primary" disabled={saving} onClick={() => void confirm()}>
          {saving ? '保存中...' : `确认加购 (${chosenCount}种)`}
        </button>
      </>}>
      <input className="input-field mb-3" placeholder="搜索商品..." value={search} onChange={(e) => setSearch(e.target.value)} />
      <ul className="flex flex-col gap-2">
        {shown.map((p) => (
          <li key={p.id} className="flex items-center gap-3" data-testid="restock-row">
            <Thumb imageKey={p.image_url} size={40} />
            <div className="min-w-0 flex-1">
              <p className="truncate font-semibold">{p.name}</p>
              <p className="text-xs text-slate-400">{formatMoney(p.sell_price, '￥')} · 库存{p.stock ?? 0}{p.unit ?? ''}</p>
            </div>
            <QuantityStepper label={p.name} value={quantities[p.id] ?? 0}
              onChange={(n) => setQuantities((q) => ({ ...q, [p.id]: n }))} />
          </li>
        ))}
      </ul>
    </Modal>
  );
}
