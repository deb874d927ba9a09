import type { Order, OrderStatus } from '../core/api/types';

/** How an order is named on screen: its number, else the start of its id. */
export function orderLabel(order: Pick<Order, 'id' | 'order_number' | 'orderNumber'>): string {
  return order.order_number || order.orderNumber || order.id.slice(0, 8).toUpperCase();
}

export const STATUS_BADGE: Record<OrderStatus, string> = {
  pending: 'badge-orange',
  confirmed: 'badge-blue',
  processing: 'badge-purple',
  shipping: 'badge-blue',
  delivered: 'badge-teal',
  completed: 'badge-green',
  cancelled: 'badge-slate',
  returned: 'badge-red',
};

export function formatMoney(value: number | null | undefined): string {
  return `¥${(Number.isFinite(value) ? (value as number) : 0).toFixed(2)}`;
}

/** Summary figures are shown in whole units. */
export function formatWholeMoney(value: number): string {
  return `¥${Math.round(Number.isFinite(value) ? value : 0).toLocaleString('zh-CN')}`;
}

export function newestFirst(orders: readonly Order[]): Order[] {
  return [...orders].sort((a, b) => String(b.created_at).localeCompare(String(a.created_at)));
}
