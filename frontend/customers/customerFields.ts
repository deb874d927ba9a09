import type { Customer, Order } from '../core/api/types';

export const CUSTOMER_REGIONS = ['本地', '周边乡镇', '邻县', '外地', '其他'] as const;

export interface CustomerDraft {
  name: string;
  phone: string;
  address: string;
  region: string;
  notes: string;
}

export const EMPTY_DRAFT: CustomerDraft = { name: '', phone: '', address: '', region: '', notes: '' };

export function draftOf(customer: Customer): CustomerDraft {
  return {
    name: customer.name ?? '',
    phone: customer.phone ?? '',
    address: customer.address ?? '',
    region: customer.region ?? '',
    notes: customer.notes ?? '',
  };
}

/** The body sent to the service: the trimmed name, and only the fields that hold something. */
export function customerBody(draft: CustomerDraft): Record<string, string> {
  const body: Record<string, string> = { name: draft.name.trim() };
  for (const key of ['phone', 'address', 'region', 'notes'] as const) {
    if (draft[key]) body[key] = draft[key];
  }
  return body;
}

export interface CustomerFinances {
  orderCount: number;
  total: number;
  paid: number;
  outstanding: number;
}

/** The customer pages reckon what is owed as the total minus what was paid. */
export function customerFinances(customerId: string, orders: readonly Order[]): CustomerFinances {
  const own = orders.filter((o) => o.customer_id === customerId && o.status !== 'cancelled');
  const total = own.reduce((s, o) => s + (Number(o.total_amount) || 0), 0);
  const paid = own.reduce((s, o) => s + (Number(o.paid_amount) || 0), 0);
  return { orderCount: own.length, total, paid, outstanding: total - paid };
}

export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return String(error);
}
