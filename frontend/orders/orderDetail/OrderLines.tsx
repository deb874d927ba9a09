import { memo } from 'react';
import type { OrderItem, Product } from '../../core/api/types';
import { formatMoney } from '../../core/format/money';
import { GlassCard } from '../../core/ui/GlassCard';
import { WindowedFlowList } from '../../core/ui/WindowedFlowList';
import { Thumb } from './Thumb';

const money = (value: unknown) => formatMoney(value, '￥');
// A line's row with a one-line package size: the 44 px picture and its padding and border.
const LINE_HEIGHT = 69;

/** The line's picture: its product's, else the line's own. */
export function linePictureKey(line: OrderItem, product: Product | undefined): unknown {
  const own = line as unknown as Record<string, unknown>;
  return product?.image_url || line.image_url || own.imageUrl || own.productImageUrl;
}

// A row is drawn again only when its line or its picture changes: the page
// redraws for every dialog, toggle and answer, and an order may have hundreds of lines.
const OrderLineRow = memo(function OrderLineRow({ line, pictureKey }: { line: OrderItem; pictureKey: unknown }) {
  return (
    <li className="flex items-center gap-3 border-b border-slate-100 px-5 py-3 dark:border-slate-800">
      <Thumb imageKey={pictureKey} size={44} />
      <div className="min-w-0 flex-1">
        <p className="truncate font-bold text-slate-800 dark:text-slate-100">{line.product_name}</p>
        {line.spec && <p className="text-xs text-slate-400">{line.spec}</p>}
      </div>
      <div className="w-24 text-right text-xs text-slate-500">单价 {money(line.unit_price)}</div>
      <div className="w-20 text-right text-xs text-slate-500">数量 {line.quantity}{line.unit ?? ''}</div>
      <div className="w-28 text-right text-sm font-bold text-slate-800 dark:text-slate-100">小计 {money(line.subtotal)}</div>
    </li>
  );
});

interface OrderLinesProps {
  lines: OrderItem[];
  total: number;
  /** The store's products by id. */
  products: ReadonlyMap<string, Product>;
}

export const OrderLines = memo(function OrderLines({ lines, total, products }: OrderLinesProps) {
  return (
    <section>
      <h2 className="section-title mb-3">订购商品 ({lines.length} 种)</h2>
      {lines.length === 0 ? (
        <GlassCard><p className="text-center text-sm text-slate-400">暂无商品明细</p></GlassCard>
      ) : (
        <GlassCard padding="none">
          <WindowedFlowList
            testId="order-lines"
            items={lines}
            rowKey={(line, i) => line.id || i}
            estimate={LINE_HEIGHT}
            renderRow={(line) => <OrderLineRow line={line} pictureKey={linePictureKey(line, products.get(line.product_id))} />}
            footer={
              <li className="flex items-center justify-between px-5 py-3">
                <span className="font-bold text-slate-600">合计</span>
                <span className="text-lg font-extrabold text-slate-900 dark:text-white">{money(total)}</span>
              </li>
            }
          />
        </GlassCard>
      )}
    </section>
  );
});
