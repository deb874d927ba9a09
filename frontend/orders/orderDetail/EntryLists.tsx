// The document's lists of paper receipts, add-on purchases and returns, each
// shown only when it has entries.
import { useState } from 'react';
import clsx from 'clsx';
import { ChevronDown, Clock, Image, MessageSquare, ShoppingCart, Undo2 } from 'lucide-react';
import { getImageUrl } from '../../core/api/images';
import type { OrderItem, Product } from '../../core/api/types';
import { formatDate } from '../../core/format/dates';
import { formatMoney } from '../../core/format/money';
import { GlassCard } from '../../core/ui/GlassCard';
import { restockValue, returnRecordValue, toNumber } from '../../core/orders/orderAmounts';
import { entryText, type EntryTime, type PaperReceipt, type RestockRecord, type ReturnProof, type ReturnRecord } from '../../core/orders/orderDetails';
import { productByAny } from './productMatch';
import { Thumb } from './Thumb';

const money = (value: unknown) => formatMoney(value, '￥');
const openPicture = (key: string) => window.open(getImageUrl(key), '_blank');

/** Newest first by `createdAt` as a number, a missing time counting 0; equal times keep their order. */
export function newestEntriesFirst<T extends { createdAt?: EntryTime }>(entries: readonly T[]): T[] {
  const at = (e: T) => {
    const n = Number(e.createdAt);
    if (Number.isFinite(n)) return n;
    const parsed = Date.parse(String(e.createdAt));
    return Number.isFinite(parsed) ? parsed : 0;
  };
  return [...entries].sort((a, b) => at(b) - at(a));
}

function Toggle({ icon: Icon, label, extra, open, onClick, brand = false }: {
  icon: typeof Image; label: string; extra?: string; open: boolean; onClick: () => void; brand?: boolean;
}) {
  return (
    <button type="button" onClick={onClick} className={clsx('flex w-full items-center gap-2 rounded-2xl px-4 py-3 text-sm font-bold',
      brand ? 'bg-[image:var(--brand-gradient)] text-white' : 'bg-white/80 text-slate-700 dark:bg-slate-800 dark:text-slate-200')}>
      <Icon size={16} />
      <span>{label}</span>
      {extra && <span className="font-medium opacity-70">{extra}</span>}
      <ChevronDown size={16} className={clsx('ml-auto transition-transform', open && 'rotate-180')} />
    </button>
  );
}

const photoOf = (r: PaperReceipt) => [r.photoUri, r.photo_uri, r.photoUrl, r.photo_url].map(entryText).find((v) => v !== '');

export function ReceiptList({ receipts }: { receipts: PaperReceipt[] }) {
  const [open, setOpen] = useState(false);
  return (
    <section>
      <Toggle icon={Image} label={`纸质票据 (${receipts.length})`} open={open} onClick={() => setOpen(!open)} />
      {open && (
        <div className="mt-3 grid grid-cols-3 gap-3">
          {receipts.map((receipt, i) => {
            const photo = photoOf(receipt);
            if (!photo) return null;
            return (
              <div key={receipt.id ?? i} className="flex flex-col gap-1">
                <button type="button" className="aspect-square overflow-hidden rounded-xl bg-slate-100" onClick={() => openPicture(photo)}>
                  <img src={getImageUrl(photo)} alt={`票据 ${i + 1}`} className="h-full w-full object-cover"
                    onError={(e) => (e.currentTarget.style.visibility = 'hidden')} />
                </button>
                {entryText(receipt.description) && <p className="truncate text-xs text-slate-600">{entryText(receipt.description)}</p>}
                {receipt.uploadDate !== undefined && <p className="text-[10px] text-slate-400">{formatDate(receipt.uploadDate, 'MM-DD HH:mm')}</p>}
              </div>
            );
          })}
        </div>
      )}
    </section>
  );
}

export function RestockList({ records, products, open, onToggle }: { records: RestockRecord[]; products: Product[]; open: boolean; onToggle: () => void }) {
  return (
    <section>
      <Toggle brand icon={ShoppingCart} label={`加购记录 (${records.length})`} extra={money(restockValue(records))} open={open} onClick={onToggle} />
      {open && (
        <div className="mt-3 flex flex-col gap-3" data-testid="restock-records">
          {newestEntriesFirst(records).map((record, i) => (
            <GlassCard key={record.id ?? i} padding="sm">
              <div className="flex items-center justify-between text-xs text-slate-500">
                <span className="flex items-center gap-1"><Clock size={12} />{formatDate(record.createdAt, 'MM-DD HH:mm')}</span>
                <span>小计 {money(restockValue([record]))}</span>
              </div>
              {(record.items ?? []).map((item, k) => (
                <div key={k} className="mt-2 flex items-center gap-3 text-sm">
                  <Thumb imageKey={productByAny(products, [item.orderItemId], item.productName)?.image_url} size={32} />
                  <span className="flex-1">{entryText(item.productName)}</span>
                  <span>{toNumber(item.quantity)}{entryText(item.unit)}</span>
                  <span className="w-20 text-right">{money(item.price)}</span>
                </div>
              ))}
            </GlassCard>
          ))}
        </div>
      )}
    </section>
  );
}

type ProofObject = Exclude<ReturnProof, string>;
const proofObject = (proof: unknown): ProofObject | null => (proof && typeof proof === 'object' ? (proof as ProofObject) : null);
const proofUrl = (proof: unknown) =>
  typeof proof === 'string' ? proof : entryText(proofObject(proof)?.photoUrl) || entryText(proofObject(proof)?.photo_url);

export function ReturnList({ records, lines, products }: { records: ReturnRecord[]; lines: OrderItem[]; products: Product[] }) {
  return (
    <GlassCard>
      <div className="mb-3 flex items-center gap-3">
        <div className="flex h-10 w-10 items-center justify-center rounded-full bg-gradient-to-br from-orange-400 to-red-500 text-white"><Undo2 size={18} /></div>
        <div>
          <h2 className="section-title">退货记录 ({records.length})</h2>
          <p className="text-[11px] font-bold uppercase tracking-[0.2em] text-slate-400">RETURN RECORDS</p>
        </div>
      </div>
      <div className="flex flex-col divide-y divide-slate-100 dark:divide-slate-800" data-testid="return-records">
        {newestEntriesFirst(records).map((record, i) => {
          const value = returnRecordValue(record, lines);
          const items = record.items ?? [];
          const proofs: unknown[] = Array.isArray(record.proofs) ? record.proofs : [];
          return (
            <div key={record.id ?? i} className="py-3">
              <div className="flex items-center justify-between text-xs text-slate-500">
                <span className="flex items-center gap-1"><Clock size={12} />
                  {record.createdAt === undefined ? '时间未记录' : formatDate(record.createdAt, 'YYYY-MM-DD HH:mm')}</span>
                <span>#{i + 1}</span>
              </div>
              {items.map((item, k) => (
                <div key={k} className="mt-2 flex items-center gap-3 rounded-xl bg-orange-50 p-2 text-sm dark:bg-orange-900/20">
                  <Thumb imageKey={productByAny(products, [item.productId, item.product_id], item.productName, { contains: true })?.image_url} size={44} />
                  <div className="flex-1">
                    <p>{entryText(item.productName) || '未知商品'}</p>
                    {entryText(item.unit) && <p className="text-xs text-slate-400">{entryText(item.unit)}</p>}
                  </div>
                  <span className="font-bold text-orange-600">-{toNumber(item.quantity)}{entryText(item.unit)}</span>
                </div>
              ))}
              {entryText(record.remark) && <p className="mt-2 flex items-start gap-2 rounded-xl bg-slate-50 p-2 text-xs text-slate-600 dark:bg-slate-800"><MessageSquare size={12} className="mt-0.5" />{entryText(record.remark)}</p>}
              <div className="mt-2 flex items-center justify-between text-xs">
                <span className="font-bold tracking-widest text-slate-400">RETURN TOTAL</span>
                <span className="font-extrabold text-orange-600" data-testid="return-total">
                  {value > 0 ? `-${formatMoney(value)}` : `${items.length} 种商品`}
                </span>
              </div>
              {proofs.length > 0 && (
                <div className="mt-2">
                  <p className="text-xs text-slate-500">退货凭证 ({proofs.length})</p>
                  <div className="mt-1 flex flex-wrap gap-2">
                    {proofs.filter((p) => proofUrl(p)).map((proof, k) => (
                      <button type="button" key={k} className="text-center" onClick={() => openPicture(proofUrl(proof))}>
                        <Thumb imageKey={proofUrl(proof)} size={80} />
                        {entryText(proofObject(proof)?.note) && <span className="text-[10px] text-slate-500">{entryText(proofObject(proof)?.note)}</span>}
                      </button>
                    ))}
                  </div>
                </div>
              )}
            </div>
          );
        })}
      </div>
    </GlassCard>
  );
}
