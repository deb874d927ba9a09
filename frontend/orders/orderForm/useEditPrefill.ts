import { useEffect, useRef } from 'react';
import { apiClient } from '../../core/api/client';
import type { Order } from '../../core/api/types';
import { cartOfItems, type CartLine } from './cart';

export interface PrefillTargets {
  setCustomerId: (id: string) => void;
  setNotes: (notes: string) => void;
  setPaidText: (text: string) => void;
  setExpectedDate: (date: string) => void;
  setCart: (cart: CartLine[]) => void;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** The date field takes "YYYY-MM-DD" only; a stored time of day is dropped. */
function dateOnly(value: unknown): string {
  const match = /^\d{4}-\d{2}-\d{2}/.exec(text(value));
  return match ? match[0] : '';
}

/**
 * Fills the form from the edited order whenever another order is edited: the
 * fields from the list entry at once, the cart from the service's items (the
 * list entry may carry none). A failed item request leaves the cart as it is.
 */
export function useEditPrefill(edited: Order | undefined, targets: PrefillTargets): void {
  // Only another order starts a prefill: a new list entry of the same order (a pull) must not wipe the form.
  const latest = useRef({ edited, targets });
  latest.current = { edited, targets };
  const id = edited?.id;
  useEffect(() => {
    const { edited: order, targets: fill } = latest.current;
    if (!order) return undefined;
    const paid = Number(order.paid_amount) || 0;
    fill.setCustomerId(text(order.customer_id));
    fill.setNotes(text(order.notes));
    fill.setPaidText(paid !== 0 ? String(paid) : '');
    fill.setExpectedDate(dateOnly(order.delivery_date));
    let current = true;
    apiClient
      .getOrder(order.id)
      .then((read) => {
        if (current && read.items && read.items.length > 0) fill.setCart(cartOfItems(read.items));
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [id]);
}
