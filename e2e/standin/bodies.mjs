// Every request body the service takes, key by key, with its kind. These are
// the bodies the client's own contract gives; the few keys the client adds
// where that contract leaves a choice open are declared in CLIENT_EXTRAS,
// each with why, and nowhere else.

import { anything, either, listOf, nullable, number, object, oneOf, shape, text } from './contract.mjs';

export const CATEGORIES = ['PESTICIDE', 'FERTILIZER', 'SEED', 'TOOL', 'FEED', 'OTHER'];
export const ORDER_STATUSES = ['pending', 'confirmed', 'processing', 'shipping', 'delivered', 'completed', 'cancelled',
  'returned'];
export const PAYMENT_STATUSES = ['unpaid', 'partial', 'paid'];
export const TASK_STATUSES = ['draft', 'pending', 'in_progress', 'completed', 'failed'];
const upper = (values) => values.map((v) => v.toUpperCase());

// Keys the client sends beyond the bodies it was given, where it was left to
// choose. Each would be lost on the service without it.
export const CLIENT_EXTRAS = {
  // The product forms collect a brand; without it in the body an edit of the brand never reaches the service.
  brand: text,
  // The product forms collect the low-stock threshold, which the lists then reckon with; same reason.
  stockAlert: number,
  // The edit form changes the barcode too; the update body would otherwise drop the change.
  productCode: text,
  // The billing form changes the expected date of an edited order, and a whole
  // body carries the date it holds, so that a service that replaces what a
  // body leaves out keeps it. "YYYY-MM-DD", or null once cleared.
  deliveryDate: nullable(text),
  // The shop page edits the shop's description; left out, the edit would be lost.
  description: text,
};

const extras = (...names) => Object.fromEntries(names.map((name) => [`${name}?`, CLIENT_EXTRAS[name]]));

export const BODIES = {
  'POST /auth/login': shape({ email: text, password: text }),
  'POST /auth/register': shape({ email: text, password: text, displayName: text, 'businessName?': text, 'phone?': text }),
  'PUT /auth/profile': shape({
    'displayName?': nullable(text), 'realName?': nullable(text), 'businessName?': nullable(text),
    'phone?': nullable(text), 'position?': nullable(text), 'avatarUrl?': nullable(text),
  }),

  // Creating leaves out the keys whose value would be null; replacing sends them as null.
  'POST /products': shape({
    id: text, 'name?': text, 'description?': text, price: number, unit: text, category: oneOf(...CATEGORIES),
    stock: number, 'imageUrl?': text, 'specification?': text, 'productCode?': text, 'costPrice?': number,
    'shopId?': text, updatedAt: number, ...extras('brand', 'stockAlert'),
  }),
  'PUT /products/:id': shape({
    id: text, 'name?': text, description: nullable(text), price: number, unit: text, category: oneOf(...CATEGORIES),
    stock: number, imageUrl: nullable(text), specification: nullable(text), costPrice: nullable(number),
    shopId: nullable(text), ...extras('brand', 'stockAlert', 'productCode'),
  }),

  'POST /customers': shape({ name: text, 'phone?': text, 'address?': text, 'region?': text, 'notes?': text }),
  'PUT /customers/:id': shape({ 'name?': text, 'phone?': text, 'address?': text, 'region?': text, 'notes?': text }),

  'POST /orders': shape({
    customer_id: text, 'customer_name?': text, status: oneOf(...ORDER_STATUSES),
    payment_status: oneOf(...PAYMENT_STATUSES), total_amount: number, paid_amount: number, 'notes?': text,
    'delivery_date?': text,
    items: listOf(shape({
      product_id: text, product_name: text, 'spec?': nullable(text), 'unit?': nullable(text), quantity: number,
      unit_price: number, cost_price: number, subtotal: number,
    })),
  }),
  // A change of the status alone: the one key, in lower case.
  'PUT /orders/:id status': shape({ status: oneOf(...ORDER_STATUSES) }),
  // The whole order, camelCase, statuses in upper case. The billing form leaves out phone and address.
  'PUT /orders/:id': shape({
    id: text, orderNumber: text, customerId: nullable(text), customerName: text, 'customerPhone?': nullable(text),
    'address?': nullable(text), totalAmount: number, orderDate: text, status: oneOf(...upper(ORDER_STATUSES)),
    paymentStatus: oneOf(...upper(PAYMENT_STATUSES)), paidAmount: number, notes: text,
    items: listOf(shape({ id: text, productId: text, productName: text, price: number, quantity: number, unit: text })),
    details: nullable(either(text, object)), shopId: nullable(text), ...extras('deliveryDate'),
  }),

  // No page changes a task; another client may, with the task's own keys.
  'PATCH /tasks/:id': shape({
    'status?': oneOf(...TASK_STATUSES), 'notes?': nullable(text), 'driverId?': nullable(text),
    'driverName?': nullable(text), 'driverPhone?': nullable(text), 'scheduledDate?': nullable(text),
    'scheduledTime?': nullable(text), 'priority?': text, 'proofs?': anything, 'batchItems?': anything,
  }),

  'PUT /shops/:id': shape({
    'name?': text, 'address?': text, 'phone?': text, 'province?': text, 'city?': text, 'county?': text,
    ...extras('description'),
  }),
  'PATCH /shops/members/:memberId': shape({ role: text }),

  'POST /feedback': shape({ category: text, content: text, 'images?': listOf(text), platform: text }),
  'POST /ai/recognize-product': shape({ image: text }),
};

/** The shape a request's body is held to: the named one, or none at all for a route without a body. */
export function bodyShapeFor(route, body) {
  if (route === 'PUT /orders/:id' && Object.keys(body).length === 1 && 'status' in body) {
    return BODIES['PUT /orders/:id status'];
  }
  return BODIES[route];
}
