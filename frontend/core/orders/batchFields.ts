// Delivery batches are written by several clients under several key names.
// These read a batch the way the order detail page shows it; the batch page
// accepts a few more names (`wide`).
import { entryText, type BatchItem, type DeliveryBatch, type EntryTime } from './orderDetails';

export type BatchStatus = 'pending' | 'delivering' | 'in_progress' | 'delivered' | 'completed' | 'confirmed';

export const BATCH_STATUS: Record<BatchStatus, { label: string; badge: string }> = {
  pending: { label: '待配送', badge: 'badge-orange' },
  delivering: { label: '配送中', badge: 'badge-blue' },
  in_progress: { label: '配送中', badge: 'badge-blue' },
  delivered: { label: '已送达', badge: 'badge-green' },
  completed: { label: '已完成', badge: 'badge-green' },
  confirmed: { label: '已确认', badge: 'badge-teal' },
};

const first = (batch: Record<string, unknown>, keys: readonly string[]) =>
  keys.map((k) => batch[k]).find((v) => v !== undefined && v !== null && v !== '');

export function batchStatus(batch: DeliveryBatch, wide = false): BatchStatus {
  const value = String(first(batch, wide ? ['status', 'deliveryStatus'] : ['status']) ?? 'pending').toLowerCase();
  return value in BATCH_STATUS ? (value as BatchStatus) : 'pending';
}

const isItem = (item: unknown): item is BatchItem => item !== null && typeof item === 'object' && !Array.isArray(item);

/** The batch's goods: the first of its item lists, without entries that are not objects. */
export function batchItems(batch: DeliveryBatch): BatchItem[] {
  const list = [batch.items, batch.batchItems, batch.deliveryItems].find(Array.isArray) as unknown[] | undefined;
  return (list ?? []).filter(isItem);
}

const NOTE_KEYS = ['notes', 'remark', 'memo'];
const WIDE_NOTE_KEYS = [...NOTE_KEYS, 'remarks', 'note', 'batchNote', 'batch_note', 'deliveryNote', 'delivery_note'];
export const batchNotes = (batch: DeliveryBatch, wide = false) => entryText(first(batch, wide ? WIDE_NOTE_KEYS : NOTE_KEYS));

export const batchCreatedAt = (batch: DeliveryBatch) => first(batch, ['createdAt', 'created_at', 'createTime']) as EntryTime | undefined;
export const batchDeliveryDate = (batch: DeliveryBatch) => first(batch, ['deliveryDate', 'delivery_date']) as string | undefined;
export const batchDriver = (batch: DeliveryBatch, wide = false) =>
  entryText(first(batch, wide ? ['driverName', 'driver_name', 'deliveryPerson'] : ['driverName']));

export const itemProductId = (item: BatchItem) => first(item, ['productId', 'product_id']) as string | undefined;
export const itemName = (item: BatchItem) => entryText(first(item, ['productName', 'product_name', 'name']));

export interface Proof {
  url: string;
  time?: EntryTime;
}

const PROOF_KEYS = ['proofImages', 'proof_images', 'proofUrls', 'images'];

/** The batch's proof pictures that have an address. */
export function batchProofs(batch: DeliveryBatch, wide = false): Proof[] {
  const keys = wide ? [...PROOF_KEYS, 'deliveryProofs', 'delivery_proofs'] : PROOF_KEYS;
  const list = keys.map((k) => batch[k]).find(Array.isArray) as unknown[] | undefined;
  const proofs: Proof[] = [];
  for (const proof of list ?? []) {
    if (typeof proof === 'string') {
      if (proof) proofs.push({ url: proof });
    } else if (proof && typeof proof === 'object') {
      const p = proof as Record<string, unknown>;
      const url = first(p, ['url', 'photoUrl', 'photo_url', 'uri']);
      if (typeof url === 'string') proofs.push({ url, time: first(p, ['createdAt', 'created_at', 'uploadedAt', 'time']) as EntryTime });
    }
  }
  return proofs;
}
