import type { Customer, Order } from '../core/api/types';
import { fromFen, sumFen } from '../core/format/money';

export const CUSTOMER_REGIONS = ['本地', '周边乡镇', '邻县', '外地', '其他'] as const;

/**
 * The region choices of a form: the five, and a stored region that is none of
 * them as a choice of its own, so that it shows and stays unless another is picked.
 */
export function regionChoices(stored?: string): readonly string[] {
  return stored && !(CUSTOMER_REGIONS as readonly string[]).includes(stored) ? [...CUSTOMER_REGIONS, stored] : CUSTOMER_REGIONS;
}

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

const OPTIONAL_FIELDS = ['phone', 'address', 'region', 'notes'] as const;

/** The body that creates a customer: the trimmed name, and only the fields that hold something. */
export function customerBody(draft: CustomerDraft): Record<string, string> {
  const body: Record<string, string> = { name: draft.name.trim() };
  for (const key of OPTIONAL_FIELDS) {
    if (draft[key]) body[key] = draft[key];
  }
  return body;
}

/**
 * The body that changes a customer: every field, an emptied one as empty
 * text, because the service keeps whatever a body leaves out.
 */
export function customerUpdateBody(draft: CustomerDraft): Record<string, string> {
  const body: Record<string, string> = { name: draft.name.trim() };
  for (const key of OPTIONAL_FIELDS) body[key] = draft[key];
  return body;
}

export interface CustomerFinances {
  orderCount: number;
  total: number;
  paid: number;
  outstanding: number;
}

/** What the customer's orders add up to; owed is the total minus what was paid, cancelled orders left out. */
export function customerFinances(customerOrders: readonly Order[]): CustomerFinances {
  const own = customerOrders.filter((o) => o.status !== 'cancelled');
  const totalFen = sumFen(own.map((o) => o.total_amount));
  const paidFen = sumFen(own.map((o) => o.paid_amount));
  return { orderCount: own.length, total: fromFen(totalFen), paid: fromFen(paidFen), outstanding: fromFen(totalFen - paidFen) };
}
