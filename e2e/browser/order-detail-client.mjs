// What the order detail tests share: a signed-in client on the real shell and
// the stand-in, the way to an order's detail page as a user goes there (the
// customer's page, then the order in its history), and the service as
// another client of the shop sees it.

import { after, before, beforeEach } from 'node:test';

import { OWNER, openClient, signIn, waitForPull } from '../lib/session.mjs';
import { orderUpdateBody } from '../lib/serviceBodies.mjs';
import { serviceClient, startStandin } from '../lib/standin.mjs';

/** The owner's client of the stand-in's API: `call(method, path, body)` and a few reads. */
export async function ownerService(origin) {
  const serviceCall = serviceClient(origin);
  const { accessToken } = await serviceCall('POST', '/auth/login', { body: { email: OWNER.email, password: OWNER.password } });
  const call = (method, path, body) => serviceCall(method, path, { token: accessToken, body });
  return {
    call,
    orders: async () => (await call('GET', '/orders')).orders,
    order: (id) => call('GET', `/orders/${id}`),
    // Changes an order as another till does: its whole body, as the service holds it, with the changes.
    changeOrder: async (id, changes) => call('PUT', `/orders/${id}`, orderUpdateBody(await call('GET', `/orders/${id}`), changes)),
    customers: async () => (await call('GET', '/customers')).customers,
    products: async () => (await call('GET', '/products')).products,
  };
}

/** The sample's order with the full details document (two batches, an add-on, a return, a receipt). */
export async function sampleOrderWithDetails(service) {
  return (await service.orders()).find((o) => o.details);
}

/**
 * The stand-in for a test file, reset before each test; `ctx.service` is the
 * owner's client of it and `ctx.order` the sample order with the full
 * details document, both fresh for each test.
 */
export function withSampleOrder() {
  const ctx = {};
  before(async () => {
    ctx.standin = await startStandin();
  });
  after(() => ctx.standin?.stop());
  beforeEach(async () => {
    await ctx.standin.control.reset();
    ctx.service = await ownerService(ctx.standin.origin);
    ctx.order = await sampleOrderWithDetails(ctx.service);
  });
  return ctx;
}

/** A signed-in client whose pull has finished. */
export async function signedInClient(options) {
  const client = await openClient(options);
  try {
    await signIn(client.page);
    await waitForPull(client.page);
  } catch (error) {
    await client.close();
    throw error;
  }
  return client;
}

/**
 * Opens the order's detail page from its customer's order history; `label`
 * is how the history names it (a cached order has no number).
 */
export async function openOrder(page, order, label = order.orderNumber) {
  await page.locator('[data-nav-id="customers"]').click();
  await page.locator('[role="button"]', { hasText: order.customerName }).first().click();
  await page.getByText(`#${label}`, { exact: true }).click();
  await page.getByRole('heading', { name: '订单详情' }).waitFor();
  await page.getByText('金额汇总').waitFor();
}

/** The amount card's figures by label, as shown. */
export async function amountFigures(page) {
  return page.getByTestId('amounts').evaluate((card) => {
    const figures = {};
    for (const row of card.querySelectorAll(':scope > div.flex')) {
      const [label, value] = row.querySelectorAll('span');
      figures[label.textContent] = value.textContent;
    }
    return figures;
  });
}

export const toastText = (page, text) => page.getByText(text, { exact: true });
