// The two roads of a save: an edit goes to the service and then into the
// order's list entry; a new order goes through the write road that also
// caches it. Both end on the order's detail page.

import type { Order } from '../../core/api/types';
import { navigateTo } from '../../core/state/appStore';
import { orderWrites } from '../../core/state/records';
import { customerById } from '../../core/state/selectors';
import { toast } from '../../core/ui/toast';
import { buildCreateBody } from './orderCreateBody';
import { buildEditBody, editedEntry } from './orderEditBody';
import type { OrderFormValues } from './orderForm';

/** Rejects only when the service refused; the caller tells the user. */
export async function saveOrder(form: OrderFormValues, edited: Order | undefined): Promise<void> {
  const customer = customerById(form.customerId);
  if (edited) {
    const body = buildEditBody(edited, form, customer);
    await orderWrites.update(edited.id, body, (listed, answer) => editedEntry(listed, answer, form, customer));
    toast('订单已保存', 'success');
    navigateTo('order-detail', { id: edited.id });
    return;
  }
  const created = await orderWrites.create(buildCreateBody(form, customer));
  navigateTo('order-detail', { id: String(created.id ?? '') });
}
