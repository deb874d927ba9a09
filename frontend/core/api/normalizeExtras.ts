// Normalisers of the read-only and profile records: delivery tasks, stock
// movements, the shop and its staff. Like the others, they take any JSON
// value and never throw.
import {
  asObject,
  compact,
  firstId,
  firstNonEmpty as nonEmpty,
  firstText,
  nowMillis,
  presentNumber,
  textList,
} from './fields';
import type { DeliveryTask, ServiceObject, ShopInfo, StaffMember, StockRecord } from './types';

type Text = string;

const text = (value: unknown): Text | undefined => (typeof value === 'string' ? value : undefined);

export function normalizeTask(answer: unknown): DeliveryTask {
  const t = asObject(answer);
  return compact({
    id: firstId(t, 'id'),
    task_number: firstText(t, 'taskNumber', 'task_number') ?? '',
    shop_id: firstId(t, 'shopId', 'shop_id'),
    order_ids: firstText(t, 'orderIds', 'order_ids') ?? '[]',
    batch_ids: nonEmpty(t, 'batchIds', 'batch_ids'),
    driver_id: firstId(t, 'driverId', 'driver_id') || undefined,
    driver_name: firstText(t, 'driverName', 'driver_name'),
    driver_phone: firstText(t, 'driverPhone', 'driver_phone'),
    scheduled_date: firstText(t, 'scheduledDate', 'scheduled_date'),
    scheduled_time: firstText(t, 'scheduledTime', 'scheduled_time'),
    priority: firstText(t, 'priority') ?? 'normal',
    status: firstText(t, 'status') ?? 'draft',
    notes: text(t.notes),
    batch_items: nonEmpty(t, 'batchItems', 'batch_items'),
    proofs: t.proofs,
    created_at: presentNumber(t, 0, 'createdAt', 'created_at') || nowMillis(),
    updated_at: presentNumber(t, 0, 'updatedAt', 'updated_at') || nowMillis(),
    completed_at: presentNumber(t, 0, 'completedAt', 'completed_at') || undefined,
    user_id: firstId(t, 'userId', 'user_id'),
  });
}

/** A movement's time as sent, a number or text; the current time for anything else. */
function timestampOf(r: ServiceObject): number | Text {
  for (const key of ['timestamp', 'createdAt', 'created_at']) {
    const value = r[key];
    if ((typeof value === 'number' && Number.isFinite(value) && value !== 0) || (typeof value === 'string' && value !== '')) {
      return value;
    }
  }
  return nowMillis();
}

export function normalizeStockRecord(answer: unknown): StockRecord {
  const r = asObject(answer);
  const words = (camel: string, snake: string) => firstText(r, camel, snake) ?? '';
  return compact({
    id: firstId(r, 'id'),
    product_id: firstId(r, 'productId', 'product_id'),
    product_name: words('productName', 'product_name'),
    operation_type: (firstText(r, 'operationType', 'operation_type') ?? 'ADJUSTMENT').toUpperCase(),
    quantity: presentNumber(r, 0, 'quantity'),
    before_quantity: presentNumber(r, 0, 'beforeQuantity', 'before_quantity'),
    after_quantity: presentNumber(r, 0, 'afterQuantity', 'after_quantity'),
    unit: firstText(r, 'unit') ?? '',
    unit_price: presentNumber(r, undefined, 'unitPrice', 'unit_price'),
    total_amount: presentNumber(r, undefined, 'totalAmount', 'total_amount'),
    operated_by: words('operatedBy', 'operated_by'),
    reason: firstText(r, 'reason') ?? '',
    batch_number: words('batchNumber', 'batch_number'),
    supplier_name: words('supplierName', 'supplier_name'),
    note: firstText(r, 'note') ?? '',
    voucher_images: textList(nonEmpty(r, 'voucherImages', 'voucher_images')),
    timestamp: timestampOf(r),
    shop_id: firstId(r, 'shopId', 'shop_id'),
  });
}

export function normalizeShopInfo(answer: unknown): ShopInfo {
  const s = asObject(answer);
  const field = (key: string) => firstText(s, key) ?? '';
  return {
    id: s.id,
    name: field('name'),
    address: field('address'),
    phone: field('phone'),
    description: field('description'),
    invite_code: firstText(s, 'inviteCode', 'invite_code') ?? '',
    province: field('province'),
    city: field('city'),
    county: field('county'),
  };
}

export function normalizeStaffMember(answer: unknown): StaffMember {
  const m = asObject(answer);
  return {
    id: firstId(m, 'id'),
    name: firstText(m, 'realName', 'real_name', 'name') ?? '',
    phone: firstText(m, 'phone') ?? '',
    role: firstText(m, 'role') ?? 'staff',
    status: firstText(m, 'status') ?? 'active',
  };
}
