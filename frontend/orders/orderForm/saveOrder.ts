// The two roads of a save: an edit goes to the service and then into the
// order's list entry; a new order goes through the write road that also
// caches it. Both end on the order's detail page.

import { apiClient } from '../../core/api/client';
import type { Order } from '../../core/api/types';
import { navigateTo } from '../../core/state/appStore';
import { orderWrites } from '../../core/state/records';
import { customerById } from '../../core/state/selectors';
import { toast } from '../../core/ui/toast';
import { listedRecord } from '../../core/orders/orderWritesFull';
import { filledFields, withCurrentFields, type FilledFields } from './filledFields';
import { buildCreateBody } from './orderCreateBody';
import { buildEditBody, editedEntry } from './orderEditBody';
import type { OrderFormValues } from './orderForm';

/**
 * Rejects only when the service refused; the caller tells the user. An edit
 * sends the whole order, so it is built on the service's record read just
 * before (its details document, number and dates), with the fields that
 * `filled` says the user left alone taken from that record too.
 */
export async function saveOrder(form: OrderFormValues, edited: Order | undefined, filled?: FilledFields | null): Promise<void> {
  if (edited) {
    const current = await apiClient.getOrder(edited.id);
    const saved = filled ? withCurrentFields(form, filled, filledFields(current)) : form;
    const customer = customerById(saved.customerId);
    const body = buildEditBody(current, saved, customer);
    await orderWrites.update(edited.id, body, (listed, answer) =>
      editedEntry({ ...listed, ...listedRecord(current), details: body.details }, answer, saved, customer));
    toast('订单已保存', 'success');
    navigateTo('order-detail', { id: edited.id });
    return;
  }
  const customer = customerById(form.customerId);
  const created = await orderWrites.create(buildCreateBody(form, customer));
  navigateTo('order-detail', { id: String(created.id ?? '') });
}
