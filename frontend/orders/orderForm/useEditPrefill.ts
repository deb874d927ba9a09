import { useEffect, useRef, type Dispatch, type MutableRefObject, type SetStateAction } from 'react';
import { apiClient } from '../../core/api/client';
import type { Order } from '../../core/api/types';
import { cartOfItems, type CartLine } from './cart';
import { filledFields, type FilledFields } from './filledFields';

export interface PrefillTargets {
  setCustomerId: Dispatch<SetStateAction<string>>;
  setNotes: Dispatch<SetStateAction<string>>;
  setPaidText: Dispatch<SetStateAction<string>>;
  setExpectedDate: Dispatch<SetStateAction<string>>;
  setCart: (cart: CartLine[]) => void;
}

/**
 * Fills the form from the edited order whenever another order is edited: the
 * fields from the list entry at once, then from the service's read of the
 * order, which also brings the cart (the list entry may carry no lines, and a
 * cached entry older fields). A field the user changed meanwhile keeps the
 * user's value. A failed read leaves the form as it is.
 *
 * Gives the values the fields were last filled with, so that the save can
 * tell which of them the user changed.
 */
export function useEditPrefill(edited: Order | undefined, targets: PrefillTargets): MutableRefObject<FilledFields | null> {
  const filled = useRef<FilledFields | null>(null);
  // Only another order starts a prefill: a new list entry of the same order (a pull) must not wipe the form.
  const latest = useRef({ edited, targets });
  latest.current = { edited, targets };
  const id = edited?.id;
  useEffect(() => {
    const { edited: order, targets: fill } = latest.current;
    if (!order) return undefined;
    const listed = filledFields(order);
    filled.current = listed;
    fill.setCustomerId(listed.customerId);
    fill.setNotes(listed.notes);
    fill.setPaidText(listed.paidText);
    fill.setExpectedDate(listed.expectedDate);
    let current = true;
    apiClient
      .getOrder(order.id)
      .then((read) => {
        if (!current) return;
        const before = filled.current ?? listed;
        const fresh = filledFields(read);
        const unlessChanged = (key: keyof FilledFields) => (value: string) => (value === before[key] ? fresh[key] : value);
        fill.setCustomerId(unlessChanged('customerId'));
        fill.setNotes(unlessChanged('notes'));
        fill.setPaidText(unlessChanged('paidText'));
        fill.setExpectedDate(unlessChanged('expectedDate'));
        filled.current = fresh;
        if (read.items && read.items.length > 0) fill.setCart(cartOfItems(read.items));
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [id]);
  return filled;
}
