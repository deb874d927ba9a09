import { useCallback, useMemo, useState, type MouseEvent, type PointerEvent } from 'react';
import { Pencil, Plus, Printer, ShoppingCart, Trash2 } from 'lucide-react';
import type { Order } from '../core/api/types';
import { useAppStore } from '../core/state/appStore';
import { selectCustomer, useAwaitingList } from '../core/state/selectors';
import { createTextSearch } from '../core/state/textSearch';
import { ContextMenu, type ContextMenuItem } from '../core/ui/ContextMenu';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';
import { LoadingState } from '../core/ui/LoadingState';
import { PageHeader } from '../core/ui/PageHeader';
import { SearchField } from '../core/ui/SearchField';
import { toast } from '../core/ui/toast';
import { WindowedList } from '../core/ui/WindowedList';
import { confirmDeleteOrder } from './orderList/confirmDeleteOrder';
import { FilterChips } from '../core/ui/FilterChips';
import { MultiSelectBar } from './orderList/MultiSelectBar';
import { OrderCard, ORDER_ROW_HEIGHT } from './orderList/OrderCard';
import { OrderFiguresPanels } from './orderList/OrderFiguresPanels';
import {
  ORDER_STATUS_FILTERS,
  PAYMENT_STATUS_FILTERS,
  type OrderStatusFilter,
  type PaymentStatusFilter,
} from './orderList/orderStyles';
import { printOrderList } from './orderList/printOrderList';
import { orderFigures, ordersAt, ordersNewestFirst, searchTexts } from './orderList/shownOrders';
import { summarizeOrderItems, type SummaryRow } from './orderList/summarizeOrderItems';
import { SummaryDialog } from './orderList/SummaryDialog';
import { useLongPress } from './orderList/useLongPress';
import { useOrderSelection } from './orderList/useOrderSelection';

interface OpenMenu {
  x: number;
  y: number;
  order: Order;
}

const NO_ITEMS = '所选订单无商品明细（需进入订单详情加载后才可汇总）';

export function OrderListPage() {
  const orders = useAppStore((s) => s.orders);
  const customers = useAppStore((s) => s.customers);
  const navigateTo = useAppStore((s) => s.navigateTo);
  const awaiting = useAwaitingList(orders);

  const [search, setSearch] = useState('');
  const [status, setStatus] = useState<OrderStatusFilter>('all');
  const [payment, setPayment] = useState<PaymentStatusFilter>('all');
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const picked = useOrderSelection();
  const { multiSelect, selection } = picked;
  const [summary, setSummary] = useState<{ rows: SummaryRow[]; orderCount: number } | null>(null);

  const customerName = useCallback((id: string) => selectCustomer({ customers }, id)?.name, [customers]);
  const sorted = ordersNewestFirst(orders);
  // Built once per list, so a keystroke costs one substring test per order, or fewer while typing on.
  const searchOrders = useMemo(() => createTextSearch(searchTexts(sorted, customerName)), [sorted, customerName]);
  const shown = useMemo(
    () => ordersAt(sorted, searchOrders(search), { status, payment }),
    [sorted, searchOrders, search, status, payment],
  );
  const figures = useMemo(() => orderFigures(shown), [shown]);
  const selectedShown = () => shown.filter((o) => selection.has(o.id));

  const longPress = useLongPress(picked.startWith);

  // Cards are drawn again when the mode changes, so their handlers always act on the current mode.
  const cardClick = (order: Order) => {
    if (longPress.endsLongPress(order.id)) return;
    if (multiSelect) picked.toggle(order.id);
    else navigateTo('order-detail', { id: order.id });
  };

  const openMenu = (event: MouseEvent, order: Order) => {
    event.preventDefault();
    longPress.cancel();
    setMenu({ x: event.clientX, y: event.clientY, order });
  };

  const removeOrder = async (order: Order) => {
    if (await confirmDeleteOrder(order)) picked.forget(order.id);
  };

  const actOnSelection = (act: (chosen: Order[]) => void) => {
    const chosen = selectedShown();
    if (chosen.length === 0) toast('请先选择订单', 'info');
    else act(chosen);
  };

  const menuItems = (order: Order): ContextMenuItem[] => [
    {
      icon: <Printer size={15} />,
      label: '打印订单',
      onClick: () => printOrderList([order], useAppStore.getState().customers),
    },
    {
      icon: <Pencil size={15} />,
      label: '编辑订单',
      onClick: () => navigateTo('order-create', { mode: 'edit', id: order.id }),
    },
    { label: '', divider: true },
    { icon: <Trash2 size={15} />, label: '删除订单', danger: true, onClick: () => void removeOrder(order) },
  ];

  const renderRow = (order: Order) => (
    <OrderCard
      order={order}
      customerName={customerName(order.customer_id)}
      multiSelect={multiSelect}
      selected={selection.has(order.id)}
      onClick={() => cardClick(order)}
      onPointerDown={(e: PointerEvent) => {
        if (e.button === 0) longPress.start(order.id);
      }}
      onPointerUp={longPress.cancel}
      onPointerLeave={longPress.cancel}
      onContextMenu={(e) => openMenu(e, order)}
    />
  );

  return (
    <div className="page-container" onClick={() => menu && setMenu(null)}>
      <PageHeader
        title="订单管理"
        subtitle={`ORDER MANAGEMENT · ${shown.length} 笔订单`}
        actions={
          <button type="button" className="btn-primary flex items-center gap-2" onClick={() => navigateTo('order-create')}>
            <Plus size={16} />
            新建订单
          </button>
        }
      />
      {multiSelect && (
        <MultiSelectBar
          selectedCount={selection.size}
          onSelectAll={() => picked.chooseExactly(shown.map((o) => o.id))}
          onPrint={() => actOnSelection((chosen) => printOrderList(chosen, customers))}
          onSummarize={() =>
            actOnSelection((chosen) => {
              const rows = summarizeOrderItems(chosen);
              if (rows.length === 0) toast(NO_ITEMS, 'info');
              else setSummary({ rows, orderCount: chosen.length });
            })
          }
          onClose={picked.exit}
        />
      )}
      <OrderFiguresPanels {...figures} />
      <div className="mb-4 flex flex-col gap-3">
        <SearchField placeholder="搜索客户、备注..." value={search} onChange={setSearch} />
        <FilterChips label="订单状态" showLabel options={ORDER_STATUS_FILTERS} selected={status} onSelect={setStatus} />
        <FilterChips label="付款状态" showLabel options={PAYMENT_STATUS_FILTERS} selected={payment} onSelect={setPayment} />
      </div>
      {shown.length === 0 ? (
        <GlassCard padding="lg">
          {awaiting ? <LoadingState /> : <EmptyState icon={ShoppingCart} title="暂无订单数据" />}
        </GlassCard>
      ) : (
        <WindowedList items={shown} rowHeight={ORDER_ROW_HEIGHT} label="订单列表" renderRow={renderRow} />
      )}
      {menu && <ContextMenu x={menu.x} y={menu.y} items={menuItems(menu.order)} onClose={() => setMenu(null)} />}
      {summary && (
        <SummaryDialog orderCount={summary.orderCount} rows={summary.rows} onClose={() => setSummary(null)} />
      )}
    </div>
  );
}
