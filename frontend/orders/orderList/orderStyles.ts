// The order list's chips and badges: which statuses can be filtered on, and
// how each order status and payment status is labelled and coloured.

export const ORDER_STATUS_FILTERS = [
  { value: 'all', label: '全部' },
  { value: 'pending', label: '待处理' },
  { value: 'confirmed', label: '已确认' },
  { value: 'delivered', label: '已配送' },
  { value: 'cancelled', label: '已取消' },
] as const;

export const PAYMENT_STATUS_FILTERS = [
  { value: 'all', label: '全部' },
  { value: 'unpaid', label: '未付款' },
  { value: 'partial', label: '部分付款' },
  { value: 'paid', label: '已付款' },
] as const;

export type OrderStatusFilter = (typeof ORDER_STATUS_FILTERS)[number]['value'];
export type PaymentStatusFilter = (typeof PAYMENT_STATUS_FILTERS)[number]['value'];

export interface BadgeStyle {
  label: string;
  /** Background classes, light then dark. */
  bg: string;
  /** Text classes, light then dark. */
  text: string;
}

export const ORDER_STATUS_STYLES: Readonly<Record<string, BadgeStyle>> = {
  pending: { label: '待处理', bg: 'bg-amber-50 dark:bg-amber-900/30', text: 'text-amber-600 dark:text-amber-400' },
  confirmed: { label: '已确认', bg: 'bg-teal-50 dark:bg-teal-900/30', text: 'text-teal-600 dark:text-teal-400' },
  processing: { label: '处理中', bg: 'bg-blue-50 dark:bg-blue-900/30', text: 'text-blue-600 dark:text-blue-400' },
  shipping: { label: '配送中', bg: 'bg-purple-50 dark:bg-purple-900/30', text: 'text-purple-600 dark:text-purple-400' },
  delivered: { label: '已配送', bg: 'bg-green-50 dark:bg-green-900/30', text: 'text-green-600 dark:text-green-400' },
  completed: { label: '已完成', bg: 'bg-green-50 dark:bg-green-900/30', text: 'text-green-600 dark:text-green-400' },
  cancelled: { label: '已取消', bg: 'bg-slate-100 dark:bg-slate-700/50', text: 'text-slate-500 dark:text-slate-400' },
  returned: { label: '已退货', bg: 'bg-red-50 dark:bg-red-900/30', text: 'text-red-600 dark:text-red-400' },
};

export const PAYMENT_STATUS_STYLES: Readonly<Record<string, BadgeStyle>> = {
  unpaid: { label: '未付款', bg: 'bg-red-50 dark:bg-red-900/30', text: 'text-red-600 dark:text-red-400' },
  partial: { label: '部分付款', bg: 'bg-amber-50 dark:bg-amber-900/30', text: 'text-amber-600 dark:text-amber-400' },
  paid: { label: '已付款', bg: 'bg-green-50 dark:bg-green-900/30', text: 'text-green-600 dark:text-green-400' },
};

/** The style of a value; a value the table does not know shows as itself, in grey. */
export function badgeStyle(table: Readonly<Record<string, BadgeStyle>>, value: unknown): BadgeStyle {
  const key = String(value ?? '');
  return Object.prototype.hasOwnProperty.call(table, key)
    ? table[key]
    : { label: key, bg: 'bg-slate-100', text: 'text-slate-500' };
}
