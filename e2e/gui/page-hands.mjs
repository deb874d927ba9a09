// What a user's hands do in the real window, as script run in the page over
// the test control socket: find by text, click, type; and the way from the
// sign-in page to an order's detail page.

import { serviceClient } from '../lib/standin.mjs';
import { waitFor } from './harness.mjs';

export const OWNER = { email: 'owner@sorv.test', password: 'sorv1234' };

// Defined once per page load; every call below brings it along.
const HANDS = `
  if (!window.__hands) {
    const all = (s) => [...document.querySelectorAll(s)].filter((e) => e.getClientRects().length > 0);
    window.__hands = {
      find: (s, text) => all(s).find((e) => e.textContent.trim() === text) ?? all(s).find((e) => e.textContent.includes(text)),
      has: (text) => document.body.innerText.includes(text),
      lacks: (text) => !document.body.innerText.includes(text),
      click(s, text) { const e = text === undefined ? all(s)[0] : this.find(s, text); if (!e || e.disabled) return false; e.click(); return true; },
      fill(s, value) {
        const e = document.querySelector(s);
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, value);
        e.dispatchEvent(new Event('input', { bubbles: true }));
        return true;
      },
    };
  }`;

export function pageHands(control) {
  const hands = {
    /** Runs `call` on the page's hands ("has('打印')") and answers its value. */
    run: (call) => control.evalJs(`${HANDS}; return window.__hands.${call};`),
    /** Runs `call` until it answers something truthy. */
    until: (call, what, timeout = 30000) => waitFor(() => hands.run(call), { what, timeout, interval: 150 }),
    click: (selector, text) => hands.until(`click(${JSON.stringify(selector)}, ${JSON.stringify(text)})`, `${selector} "${text ?? ''}"`),
    async signIn({ email, password } = OWNER) {
      await hands.until('has("邮箱登录")', 'the sign-in page', 45000);
      await hands.run(`fill('input[placeholder="邮箱地址"]', ${JSON.stringify(email)})`);
      await hands.run(`fill('input[placeholder="密码（至少 6 位）"]', ${JSON.stringify(password)})`);
      await hands.click('button', '邮箱登录');
      await hands.until('has("上次同步")', 'the first pull');
    },
    /** From the customer's order history, as a user goes there. */
    async openOrder(order) {
      await hands.click('[data-nav-id="customers"]');
      await hands.click('[role="button"]', order.customerName);
      await hands.click('p', `#${order.orderNumber}`);
      await hands.until('has("金额汇总")', 'the order detail page');
    },
  };
  return hands;
}

/** The owner's orders as the service holds them. */
export async function ownerOrders(origin) {
  const call = serviceClient(origin);
  const { accessToken } = await call('POST', '/auth/login', { body: { email: OWNER.email, password: OWNER.password } });
  return (await call('GET', '/orders', { token: accessToken })).orders;
}
