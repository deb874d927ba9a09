// Calls on the stand-in's API as another client of the same shop would make
// them: to read what the application sent, or to change the shop behind its back.

import { OWNER } from './session.mjs';

export function serviceClient(origin) {
  let token;
  const call = async (method, path, body) => {
    const response = await fetch(`${origin}/api${path}`, {
      method,
      headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    return { status: response.status, json: text ? JSON.parse(text) : null };
  };
  const ok = async (method, path, body) => {
    const answer = await call(method, path, body);
    if (answer.status >= 300) throw new Error(`${method} ${path}: ${answer.status} ${JSON.stringify(answer.json)}`);
    return answer.json;
  };
  return {
    call,
    async signIn(account = OWNER) {
      token = (await ok('POST', '/auth/login', { email: account.email, password: account.password })).accessToken;
    },
    orders: async () => (await ok('GET', '/orders')).orders,
    order: (id) => ok('GET', `/orders/${id}`),
    customers: async () => (await ok('GET', '/customers')).customers,
    deleteOrder: (id) => ok('DELETE', `/orders/${id}`),
  };
}
