// Normalisers of the read-only and profile records: delivery tasks, stock
// movements, the shop and its staff.
import { asNumber, compact, firstNonEmpty as nonEmpty, nowMillis, presentNumber } from './fields';
import type { DeliveryTask, ServiceObject, ShopInfo, StaffMember, StockRecord } from './types';

type Text = string;

function millisOrNow(t: ServiceObject, camel: string, snake: string): number {
  const value = nonEmpty(t, camel, snake);
  return value ? asNumber(value) : nowMillis();
}

export function normalizeTask(t: ServiceObject): DeliveryTask {
  const completed = nonEmpty(t, 'completedAt', 'completed_at');
  return compact({
    id: (t.id || '') as Text,
    task_number: (nonEmpty(t, 'taskNumber', 'task_number') || '') as Text,
    shop_id: (nonEmpty(t, 'shopId', 'shop_id') || '') as Text,
    order_ids: (nonEmpty(t, 'orderIds', 'order_ids') || '[]') as Text,
    batch_ids: nonEmpty(t, 'batchIds', 'batch_ids'),
    driver_id: nonEmpty(t, 'driverId', 'driver_id') as Text | undefined,
    driver_name: nonEmpty(t, 'driverName', 'driver_name') as Text | undefined,
    driver_phone: nonEmpty(t, 'driverPhone', 'driver_phone') as Text | undefined,
    scheduled_date: nonEmpty(t, 'scheduledDate', 'scheduled_date') as Text | undefined,
    scheduled_time: nonEmpty(t, 'scheduledTime', 'scheduled_time') as Text | undefined,
    priority: (t.priority || 'normal') as Text,
    status: (t.status || 'draft') as Text,
    notes: t.notes as Text | undefined,
    batch_items: nonEmpty(t, 'batchItems', 'batch_items'),
    proofs: t.proofs,
    created_at: millisOrNow(t, 'createdAt', 'created_at'),
    updated_at: millisOrNow(t, 'updatedAt', 'updated_at'),
    completed_at: completed ? asNumber(completed) : undefined,
    user_id: (nonEmpty(t, 'userId', 'user_id') || '') as Text,
  });
}

export function normalizeStockRecord(r: ServiceObject): StockRecord {
  const text = (camel: string, snake: string) => (nonEmpty(r, camel, snake) || '') as Text;
  return compact({
    id: (r.id || '') as Text,
    product_id: text('productId', 'product_id'),
    product_name: text('productName', 'product_name'),
    operation_type: String(nonEmpty(r, 'operationType', 'operation_type') || 'ADJUSTMENT').toUpperCase(),
    quantity: presentNumber(r, 0, 'quantity'),
    before_quantity: presentNumber(r, 0, 'beforeQuantity', 'before_quantity'),
    after_quantity: presentNumber(r, 0, 'afterQuantity', 'after_quantity'),
    unit: (r.unit || '') as Text,
    unit_price: presentNumber(r, undefined, 'unitPrice', 'unit_price'),
    total_amount: presentNumber(r, undefined, 'totalAmount', 'total_amount'),
    operated_by: text('operatedBy', 'operated_by'),
    reason: (r.reason || '') as Text,
    batch_number: text('batchNumber', 'batch_number'),
    supplier_name: text('supplierName', 'supplier_name'),
    note: (r.note || '') as Text,
    voucher_images: (nonEmpty(r, 'voucherImages', 'voucher_images') || []) as Text[],
    timestamp: (nonEmpty(r, 'timestamp', 'createdAt', 'created_at') || nowMillis()) as number | Text,
    shop_id: text('shopId', 'shop_id'),
  });
}

export function normalizeShopInfo(s: ServiceObject): ShopInfo {
  const text = (key: string) => (s[key] || '') as Text;
  return {
    id: s.id,
    name: text('name'),
    address: text('address'),
    phone: text('phone'),
    description: text('description'),
    invite_code: (nonEmpty(s, 'inviteCode', 'invite_code') || '') as Text,
    province: text('province'),
    city: text('city'),
    county: text('county'),
  };
}

export function normalizeStaffMember(m: ServiceObject): StaffMember {
  return {
    id: (m.id || '') as Text,
    name: (nonEmpty(m, 'realName', 'real_name', 'name') || '') as Text,
    phone: (m.phone || '') as Text,
    role: (m.role || 'staff') as Text,
    status: (m.status || 'active') as Text,
  };
}
