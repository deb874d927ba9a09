// The order details document: the JSON object in an order's `details` field
// that records what happened to the order after it was made. Other clients of
// the service write it too, so every key this client does not change travels
// back to the service as it came.
import type { Order } from '../api/types';

/** A time as epoch milliseconds or as date text. */
export type EntryTime = number | string;

export interface BatchItem {
  productId?: string;
  product_id?: string;
  orderItemId?: string;
  productName?: string;
  product_name?: string;
  name?: string;
  quantity?: number | string;
  unit?: string;
  [key: string]: unknown;
}

export interface DeliveryBatch {
  id?: string;
  status?: string;
  items?: BatchItem[];
  notes?: string;
  driverName?: string | null;
  deliveryPerson?: string;
  deliveryDate?: string | null;
  createdAt?: EntryTime;
  [key: string]: unknown;
}

export interface RestockItem {
  /** The purchased product's id (not an order line's). */
  orderItemId: string;
  productName: string;
  quantity: number;
  unit: string;
  price: number;
}

export interface RestockRecord {
  id: string;
  orderId: string;
  items: RestockItem[];
  createdAt: number;
  [key: string]: unknown;
}

export interface ReturnItem {
  /** The returned order line's id. */
  orderItemId?: string;
  productName?: string;
  productId?: string;
  product_id?: string;
  quantity?: number | string;
  unit?: string;
  [key: string]: unknown;
}

export type ReturnProof = string | { photoUrl?: string; photo_url?: string; note?: string; [key: string]: unknown };

export interface ReturnRecord {
  id?: string;
  createdAt?: EntryTime;
  items?: ReturnItem[];
  remark?: string;
  proofs?: ReturnProof[];
  [key: string]: unknown;
}

export interface PaperReceipt {
  id?: string;
  photoUri?: string;
  photo_uri?: string;
  photoUrl?: string;
  photo_url?: string;
  description?: string;
  uploadDate?: EntryTime;
  [key: string]: unknown;
}

/** The document: the four lists under their own keys, and whatever else other clients keep there. */
export type OrderDetails = Record<string, unknown>;

interface ListTypes {
  deliveryBatches: DeliveryBatch;
  restockRecords: RestockRecord;
  returnRecords: ReturnRecord;
  paperReceipts: PaperReceipt;
}
export type DetailsList = keyof ListTypes;

// Older clients wrote the lists under snake_case keys; they are read, never written.
const OLD_KEYS: Record<DetailsList, string> = {
  deliveryBatches: 'delivery_batches',
  restockRecords: 'restock_records',
  returnRecords: 'return_records',
  paperReceipts: 'paper_receipts',
};

const isObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

/**
 * The document of a `details` value: JSON text or an object. Anything else —
 * nothing, text that is not JSON, JSON that is not an object — reads as the
 * empty document. Never fails.
 */
export function parseOrderDetails(value: unknown): OrderDetails {
  if (isObject(value)) return value;
  if (typeof value !== 'string' || value === '') return {};
  try {
    const parsed: unknown = JSON.parse(value);
    return isObject(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

const present = (value: unknown) => value !== undefined && value !== null;

/**
 * A list as the document stores it, from the first of its key names that
 * holds a value, every entry as it came; empty when none holds a list. Writes
 * build on this, so that entries this client cannot read go back unchanged.
 */
export function storedList(doc: OrderDetails, key: DetailsList): unknown[] {
  const held = [doc[key], doc[OLD_KEYS[key]]].find(present);
  return Array.isArray(held) ? held : [];
}

/**
 * An entry as it is shown and reckoned, or null when it cannot be: one that
 * is not an object, or whose items are not a list. Items that are not objects
 * are left out of the copy.
 */
function readableEntry(entry: unknown): Record<string, unknown> | null {
  if (!isObject(entry)) return null;
  const { items } = entry;
  if (!present(items)) return entry;
  if (!Array.isArray(items)) return null;
  return items.every(isObject) ? entry : { ...entry, items: items.filter(isObject) };
}

/**
 * The entries of a list that can be shown and reckoned, from the first of its
 * key names that holds a value; empty when none does. Another client may have
 * written anything there, so this never fails.
 */
export function detailsList<K extends DetailsList>(doc: OrderDetails, key: K): ListTypes[K][] {
  const shown: Record<string, unknown>[] = [];
  for (const entry of storedList(doc, key)) {
    const readable = readableEntry(entry);
    if (readable) shown.push(readable);
  }
  return shown as ListTypes[K][];
}

/** A text field of an entry as it can be shown: text as it is, a number as its digits, anything else as "". */
export function entryText(value: unknown): string {
  if (typeof value === 'string') return value;
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}

/**
 * A new document with `entry` after the old entries of the list, under the
 * list's own key. Every other key stays, an old snake_case key included.
 */
export function withEntry<K extends DetailsList>(doc: OrderDetails, key: K, entry: ListTypes[K]): OrderDetails {
  return { ...doc, [key]: [...storedList(doc, key), entry] };
}

/** A new document whose list is replaced whole (the batch page changes and deletes batches). */
export function withList(doc: OrderDetails, key: DetailsList, list: unknown[]): OrderDetails {
  return { ...doc, [key]: list };
}

// A cached order has no details key at all.
type Held = { details?: Order['details'] } | null | undefined;

/** The `details` value the page holds: the store order's when present, else the loaded order's, else null. */
export function heldDetails(store: Held, loaded: Held): Order['details'] {
  if (store && present(store.details)) return store.details;
  if (loaded && present(loaded.details)) return loaded.details;
  return null;
}

/**
 * Whether either record came from the service. A cached order has no
 * `details` key at all (the cache keeps no document), while the service's
 * order always has one, null when the order has no document.
 */
export function holdsDocument(store: Held, loaded: Held): boolean {
  return [store, loaded].some((record) => record != null && record.details !== undefined);
}
