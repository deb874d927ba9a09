import { memo, type MouseEventHandler, type PointerEventHandler } from 'react';
import clsx from 'clsx';
import { CheckSquare, FileText, Square } from 'lucide-react';
import type { Order } from '../../core/api/types';
import { formatDate } from '../../core/format/dates';
import { formatMoney } from '../../core/format/money';
import { orderLabel } from '../../core/format/orders';
import { FLAT_GLASS_CARD } from '../../core/ui/GlassCard';
import { ORDER_STATUS_STYLES, PAYMENT_STATUS_STYLES, badgeStyle, type BadgeStyle } from './orderStyles';
import { cardPaymentKey, createdTime } from './shownOrders';

/** Every card is drawn this tall, with the gap below it; the windowed list places rows by it. */
export const ORDER_CARD_HEIGHT = 112;
export const ORDER_ROW_HEIGHT = ORDER_CARD_HEIGHT + 12;

export interface OrderCardProps {
  order: Order;
  /** The name of the order's customer in the customer list. */
  customerName?: string;
  onClick: () => void;
  multiSelect: boolean;
  selected: boolean;
  onPointerDown?: PointerEventHandler<HTMLDivElement>;
  onPointerUp?: PointerEventHandler<HTMLDivElement>;
  onPointerLeave?: PointerEventHandler<HTMLDivElement>;
  onContextMenu?: MouseEventHandler<HTMLDivElement>;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

function Badge({ style }: { style: BadgeStyle }) {
  return <span className={clsx('badge shrink-0', style.bg, style.text)}>{style.label}</span>;
}

function NoteLine({ label, note }: { label: string; note: string }) {
  if (!note) return null;
  return (
    <p className="truncate text-xs text-slate-500 dark:text-slate-400">
      <span className="font-semibold">{label}</span> {note}
    </p>
  );
}

function OrderCardView({ order, customerName, onClick, multiSelect, selected, ...gestures }: OrderCardProps) {
  const LeadIcon = multiSelect ? (selected ? CheckSquare : Square) : FileText;
  return (
    <div
      role="button"
      tabIndex={0}
      aria-pressed={multiSelect ? selected : undefined}
      data-order-id={order.id}
      onClick={onClick}
      onKeyDown={(e) => {
        if (e.key === 'Enter' || e.key === ' ') {
          e.preventDefault();
          onClick();
        }
      }}
      {...gestures}
      style={{ height: ORDER_CARD_HEIGHT }}
      className={clsx(
        FLAT_GLASS_CARD,
        'flex cursor-pointer select-none items-center gap-4 px-5 transition-shadow hover:shadow-card-hover',
        'focus:outline-none focus-visible:ring-2 focus-visible:ring-teal-500/40',
        selected && 'border-teal-500 ring-2 ring-teal-500/30',
      )}
    >
      <div
        className={clsx(
          'flex h-11 w-11 shrink-0 items-center justify-center rounded-2xl',
          selected ? 'bg-teal-500 text-white' : 'bg-teal-50 text-teal-600 dark:bg-teal-900/30 dark:text-teal-300',
        )}
      >
        <LeadIcon size={20} />
      </div>
      <div className="min-w-0 flex-1">
        <div className="flex min-w-0 items-center gap-2">
          <span className="truncate text-sm font-bold text-slate-800 dark:text-slate-100">
            {customerName || text(order.customer_name) || '未知客户'}
          </span>
          <Badge style={badgeStyle(ORDER_STATUS_STYLES, order.status)} />
          <Badge style={badgeStyle(PAYMENT_STATUS_STYLES, cardPaymentKey(order))} />
        </div>
        <p className="mt-1 truncate text-xs text-slate-400">
          NO. {orderLabel(order)} · {formatDate(createdTime(order), 'YYYY-MM-DD HH:mm')}
        </p>
        <NoteLine label="订单备注:" note={text(order.notes)} />
        <NoteLine label="配送备注:" note={text(order.delivery_notes) || text(order.deliveryNotes)} />
      </div>
      <p className="shrink-0 text-lg font-extrabold text-slate-800 dark:text-slate-100">
        {formatMoney(order.total_amount)}
      </p>
    </div>
  );
}

// Drawn again only when what it shows changes. The handlers need no
// comparison: the page makes them from the card's order and the mode, which
// the comparison covers, and from callbacks that never change.
export const OrderCard = memo(
  OrderCardView,
  (a, b) =>
    a.order === b.order &&
    a.customerName === b.customerName &&
    a.multiSelect === b.multiSelect &&
    a.selected === b.selected,
);
