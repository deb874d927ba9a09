// How stock movements are shown, ordered and found.
import type { StockOperationType, StockRecord } from '../core/api/types';
import { textMatches } from './productFilters';

export interface StockOpStyle {
  label: string;
  /** Badge and icon-tile colours, light and dark. */
  cls: string;
  /** Drawn as an incoming movement: "+" and green. */
  isIn: boolean;
}

export const STOCK_OP_TYPES: Record<StockOperationType, StockOpStyle> = {
  INCREMENT: { label: '入库', cls: 'bg-green-100 text-green-700 dark:bg-green-900/40 dark:text-green-300', isIn: true },
  DECREMENT: { label: '出库', cls: 'bg-orange-100 text-orange-700 dark:bg-orange-900/40 dark:text-orange-300', isIn: false },
  ADJUSTMENT: { label: '调整', cls: 'bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300', isIn: true },
  INVENTORY: { label: '盘点', cls: 'bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300', isIn: true },
};

/** A type outside the table is shown as an adjustment. */
export function opTypeOf(type: string): StockOpStyle {
  return Object.prototype.hasOwnProperty.call(STOCK_OP_TYPES, type)
    ? STOCK_OP_TYPES[type as StockOperationType]
    : STOCK_OP_TYPES.ADJUSTMENT;
}

export const ALL_TYPES = 'all';

export const TYPE_CHIPS = [
  { value: ALL_TYPES, label: '全部' },
  { value: 'INCREMENT', label: '入库' },
  { value: 'DECREMENT', label: '出库' },
] as const;

const MILLISECONDS_FROM = 1e12;

/** A text that is not a number; the service may send dates as text. */
const isDateText = (value: unknown): value is string =>
  typeof value === 'string' && (value.trim() === '' || Number.isNaN(Number(value)));

/**
 * The timestamp's numeric value, which orders the list: the number as sent
 * (so seconds sort after every millisecond value), or for a date sent as text
 * the milliseconds it names. NaN when it names no time.
 */
export function timestampValue(timestamp: unknown): number {
  if (isDateText(timestamp)) return Date.parse(timestamp);
  return typeof timestamp === 'number' || typeof timestamp === 'string' ? Number(timestamp) : NaN;
}

/** The moment in milliseconds: above 10^12 a value is milliseconds, any other is seconds. NaN for no time. */
export function timestampMs(timestamp: unknown): number {
  const value = timestampValue(timestamp);
  if (isDateText(timestamp)) return value;
  return value > MILLISECONDS_FROM ? value : value * 1000;
}

/** Largest timestamp first; equal ones keep their order, and records naming no time go last. */
export function newestMovementsFirst(records: readonly StockRecord[]): StockRecord[] {
  const key = (r: StockRecord) => {
    const value = timestampValue(r.timestamp);
    return Number.isNaN(value) ? -Infinity : value;
  };
  const keyed = records.map((record) => ({ record, at: key(record) }));
  keyed.sort((a, b) => (a.at === b.at ? 0 : b.at > a.at ? 1 : -1));
  return keyed.map((k) => k.record);
}

/** Records of the chosen type whose product name, reason or operator holds the text. */
export function shownMovements(records: readonly StockRecord[], query: string, type: string): StockRecord[] {
  return records.filter(
    (r) =>
      (type === ALL_TYPES || r.operation_type === type) &&
      textMatches(query, r.product_name, r.reason, r.operated_by),
  );
}

/** The voucher pictures' keys; anything but a list of texts from the service counts as none. */
export const vouchersOf = (record: StockRecord): string[] =>
  Array.isArray(record.voucher_images) ? record.voucher_images.filter((k) => typeof k === 'string' && k !== '') : [];

/** Whether the record has anything to expand: voucher pictures or a batch number. */
export const hasDetails = (record: StockRecord): boolean => vouchersOf(record).length > 0 || Boolean(record.batch_number);
