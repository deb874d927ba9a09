// Every write of the order detail page and the batch page that sends the full
// update body goes through here. The body is the whole order, and the service
// keeps what it receives: so it is built on the service's record of the order
// read just before, never on the copies this client holds (a cached order has
// no details document and may carry older notes; a listed one may lack the
// phone). The page's own lines are checked first: a page that could not read
// them shows nothing the user could have meant to keep.
import { apiClient } from '../api/client';
import type { Order } from '../api/types';
import { failureToast } from '../format/failure';
import { orderWrites } from '../state/records';
import { orderById } from '../state/selectors';
import { toast } from '../ui/toast';
import type { OrderUpdateBody } from './orderUpdateBody';
import { parseOrderDetails, type OrderDetails } from './orderDetails';
import { toOrderPayload } from './orderPayload';

export const LINES_NOT_LOADED = '订单明细未加载，请刷新后重试';

/** A full-body write refused by this client before anything was sent; its message is the whole toast. */
export class WriteRefused extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'WriteRefused';
  }
}

/** A full-body write (or a print) refused because the page holds no lines. */
export class LinesNotLoaded extends WriteRefused {
  constructor() {
    super(LINES_NOT_LOADED);
    this.name = 'LinesNotLoaded';
  }
}

export interface FullWrite {
  /** Other keys to send in place of the service's values (the notes). */
  overrides?: Partial<Omit<OrderUpdateBody, 'details'>>;
  /**
   * The new document made from the service's current one; without it that
   * document is sent as it is. It may throw a WriteRefused when the current
   * document does not allow the change; nothing is sent then.
   */
  changeDetails?: (doc: OrderDetails) => OrderDetails;
}

export interface FullWriteResult {
  body: OrderUpdateBody;
  /** The order as the service now holds it: the record read before the write with the body's changes. */
  written: Order;
}

/** The order record without its lines, as the list holds orders. */
export function listedRecord({ items: _lines, ...record }: Order): Order {
  return record as Order;
}

/**
 * Reads the order from the service, then sends PUT /orders/{id} with the full
 * body built on that record, `changeDetails` and the overrides; on success the
 * listed order takes the record as written. Rejects with LinesNotLoaded when
 * the page holds no lines, or with the service's error.
 */
export async function sendFullUpdate(
  orderId: string,
  loaded: Order | null,
  { overrides = {}, changeDetails }: FullWrite = {},
): Promise<FullWriteResult> {
  if (!loaded) throw new LinesNotLoaded();
  if (!orderById(orderId)) throw new Error('订单不存在');
  const current = await apiClient.getOrder(orderId);
  const details = changeDetails ? JSON.stringify(changeDetails(parseOrderDetails(current.details))) : current.details;
  const body = toOrderPayload(current, current, { ...overrides, details });
  const written: Order = { ...current, details, notes: body.notes };
  await orderWrites.update(orderId, body, (listed) => ({ ...listed, ...listedRecord(written) }));
  return { body, written };
}

/** The toast of a failed full-body write: a refusal as it stands, anything else after the action's word. */
export function toastWriteFailure(action: string, error: unknown): void {
  toast(error instanceof WriteRefused ? error.message : failureToast(action, error), 'error');
}
