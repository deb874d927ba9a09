// Every write of the order detail page and the batch page that sends the full
// update body goes through here. Two things the body needs are checked first:
// the order's lines (the body carries them whole, so an unknown list would
// clear them on the service) and the details document (a page that read both
// records from the cache holds none, and must not send one that lacks what
// other clients wrote).
import { apiClient } from '../../core/api/client';
import type { Order } from '../../core/api/types';
import { failureToast } from '../../core/format/failure';
import { orderWrites } from '../../core/state/records';
import { orderById } from '../../core/state/selectors';
import { toast } from '../../core/ui/toast';
import type { OrderUpdateBody } from '../orderUpdateBody';
import { heldDetails, holdsDocument, parseOrderDetails, type OrderDetails } from './orderDetails';
import { toOrderPayload } from './orderPayload';

export const LINES_NOT_LOADED = '订单明细未加载，请刷新后重试';

/** A full-body write refused before anything was sent. */
export class LinesNotLoaded extends Error {
  constructor() {
    super(LINES_NOT_LOADED);
    this.name = 'LinesNotLoaded';
  }
}

export interface FullWrite {
  /** Other keys to send in place of the held values (the notes). */
  overrides?: Partial<Omit<OrderUpdateBody, 'details'>>;
  /** The new document made from the current one; without it the held document is sent as it is. */
  changeDetails?: (doc: OrderDetails) => OrderDetails;
}

/**
 * PUT /orders/{id} with the full body built from the store order as it is now
 * and `loaded`; on success the store order takes the sent document (as JSON
 * text) and overrides. Rejects with LinesNotLoaded, or with the service's error.
 */
export async function sendFullUpdate(orderId: string, loaded: Order | null, { overrides = {}, changeDetails }: FullWrite = {}) {
  if (!loaded) throw new LinesNotLoaded();
  let store = orderById(orderId);
  if (!store) throw new Error('订单不存在');
  let base = heldDetails(store, loaded);
  if (!holdsDocument(store, loaded)) {
    base = (await apiClient.getOrder(orderId)).details;
    store = orderById(orderId) ?? store;
  }
  const details = changeDetails ? JSON.stringify(changeDetails(parseOrderDetails(base))) : base;
  const body = toOrderPayload(store, loaded, { ...overrides, details });
  const listedChange: Partial<Order> = { details };
  if (overrides.notes !== undefined) listedChange.notes = overrides.notes;
  await orderWrites.update(orderId, body, (listed) => ({ ...listed, ...listedChange }));
  return body;
}

/** The toast of a failed full-body write: the refusal as it stands, anything else after the action's word. */
export function toastWriteFailure(action: string, error: unknown): void {
  toast(error instanceof LinesNotLoaded ? error.message : failureToast(action, error), 'error');
}
