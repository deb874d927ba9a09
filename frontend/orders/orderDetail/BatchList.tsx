import { ChevronDown, Clock, MessageSquare, Truck } from 'lucide-react';
import clsx from 'clsx';
import { getImageUrl } from '../../core/api/images';
import type { Product } from '../../core/api/types';
import { formatDate } from '../../core/format/dates';
import { GlassCard } from '../../core/ui/GlassCard';
import {
  BATCH_STATUS, batchCreatedAt, batchDeliveryDate, batchItems, batchNotes, batchProofs, batchStatus, itemName, itemProductId,
} from '../../core/orders/batchFields';
import { entryText, type DeliveryBatch } from '../../core/orders/orderDetails';
import { productByStages } from './productMatch';
import { Thumb } from './Thumb';

interface BatchListProps {
  batches: DeliveryBatch[];
  products: Product[];
  expanded: number | null;
  onToggle: (index: number) => void;
  onOpenBatch: (batchId: string) => void;
  onNewBatch: () => void;
}

export function BatchList({ batches, products, expanded, onToggle, onOpenBatch, onNewBatch }: BatchListProps) {
  return (
    <section>
      <div className="mb-3 flex items-center justify-between">
        <h2 className="section-title flex items-center gap-2"><Truck size={16} />配送批次 ({batches.length})</h2>
        <button type="button" className="btn-secondary" onClick={onNewBatch}>新建批次</button>
      </div>
      {batches.length === 0 ? (
        <GlassCard><p className="text-center text-sm text-slate-400">暂无配送批次记录</p></GlassCard>
      ) : (
        <div className="flex flex-col gap-3" data-testid="batches">
          {batches.map((batch, i) => (
            <BatchCard key={batch.id ?? i} batch={batch} index={i} products={products} open={expanded === i}
              onToggle={() => onToggle(i)} onOpen={() => (batch.id ? onOpenBatch(String(batch.id)) : onToggle(i))} />
          ))}
        </div>
      )}
    </section>
  );
}

function BatchCard({ batch, index, products, open, onToggle, onOpen }: {
  batch: DeliveryBatch; index: number; products: Product[]; open: boolean; onToggle: () => void; onOpen: () => void;
}) {
  const status = BATCH_STATUS[batchStatus(batch)];
  const items = batchItems(batch);
  const created = batchCreatedAt(batch);
  const date = batchDeliveryDate(batch);
  const notes = batchNotes(batch);
  const proofs = batchProofs(batch);
  return (
    <GlassCard onClick={onOpen} className="!p-4">
      <div className="flex items-center gap-2">
        <span className="font-bold text-slate-800 dark:text-slate-100">批次 #{index + 1}</span>
        <span className={`badge ${status.badge}`}>{status.label}</span>
        {items.length > 0 && <span className="text-xs text-slate-400">{items.length} 种商品</span>}
      </div>
      <div className="mt-1 flex items-center justify-between text-xs text-slate-500">
        <span className="flex items-center gap-1">{created !== undefined && <><Clock size={12} />{formatDate(created, 'YYYY-MM-DD HH:mm')}</>}</span>
        <span className="flex items-center gap-2">
          {date && formatDate(date, 'YYYY-MM-DD')}
          <button type="button" aria-label={open ? '收起批次' : '展开批次'} className="rounded-lg p-1 hover:bg-slate-100 dark:hover:bg-slate-800"
            onClick={(e) => { e.stopPropagation(); onToggle(); }}>
            <ChevronDown size={16} className={clsx('transition-transform', open && 'rotate-180')} />
          </button>
        </span>
      </div>
      {open && (
        <div className="mt-3 flex flex-col gap-2" onClick={(e) => e.stopPropagation()}>
          {items.map((item, k) => (
            <div key={k} className="flex items-center gap-3 text-sm">
              <Thumb imageKey={productByStages(products, itemProductId(item), itemName(item))?.image_url} size={40} />
              <span className="flex-1">{itemName(item) || '商品'}</span>
              <span className="font-semibold">{Number(item.quantity) || 0}{entryText(item.unit)}</span>
            </div>
          ))}
          {notes && <p className="flex items-start gap-2 rounded-xl bg-slate-50 p-2 text-xs text-slate-600 dark:bg-slate-800"><MessageSquare size={12} className="mt-0.5" />{notes}</p>}
          {proofs.length > 0 && (
            <div>
              <p className="text-xs font-semibold text-slate-500">配送凭证 ({proofs.length})</p>
              <div className="mt-1 flex flex-wrap gap-2">
                {proofs.map((proof, k) => (
                  <button type="button" key={k} className="text-center" onClick={() => window.open(getImageUrl(proof.url), '_blank')}>
                    <Thumb imageKey={proof.url} size={80} />
                    {proof.time !== undefined && <span className="text-[10px] text-slate-400">{formatDate(proof.time, 'MM-DD HH:mm')}</span>}
                  </button>
                ))}
              </div>
            </div>
          )}
        </div>
      )}
    </GlassCard>
  );
}
