// Controls for tests under "/__test/", a path the application never calls:
// hold answers, make chosen requests fail, replace answers, revoke tokens,
// reseed data, read the request log.

import { fail } from '../http.mjs';
import { SAMPLE_OWNER, seedBulk, seedSample } from '../sample.mjs';

// Holds keep the answers of chosen API paths back until released: a bare path
// ("/products") holds its GET answers, "POST /customers" that method's.
export class Holds {
  constructor() {
    this.held = new Map(); // path -> list of release callbacks
  }

  isHeld(path) {
    return this.held.has(path);
  }

  wait(path) {
    return new Promise((resolve) => this.held.get(path).push(resolve));
  }

  hold(paths) {
    for (const path of paths) if (!this.held.has(path)) this.held.set(path, []);
  }

  release(paths = [...this.held.keys()]) {
    let released = 0;
    for (const path of paths) {
      const waiting = this.held.get(path) ?? [];
      this.held.delete(path);
      waiting.forEach((resolve) => resolve());
      released += waiting.length;
    }
    return released;
  }

  waiting() {
    return Object.fromEntries([...this.held].map(([path, list]) => [path, list.length]));
  }
}

// Planned failures: the next `times` requests with a method and API path (e.g. "POST", "/customers")
// are answered with a status and a message instead of reaching their route. A "*" segment of the
// path stands for any one segment ("/orders/*": any one order), for records whose id comes later.
export class Failures {
  constructor() {
    this.planned = new Map(); // "METHOD path" -> { status, message, times }
  }

  plan(method, path, failure) {
    this.planned.set(`${method} ${path}`, failure);
  }

  keyFor(method, path) {
    const exact = `${method} ${path}`;
    if (this.planned.has(exact)) return exact;
    const segments = path.split('/');
    return [...this.planned.keys()].find((key) => {
      const [keyMethod, keyPath] = key.split(' ');
      const pattern = keyPath.split('/');
      return keyMethod === method && pattern.length === segments.length &&
        pattern.every((part, i) => part === '*' || part === segments[i]);
    });
  }

  take(method, path) {
    const key = this.keyFor(method, path);
    const failure = key && this.planned.get(key);
    if (!failure) return null;
    failure.times -= 1;
    if (failure.times <= 0) this.planned.delete(key);
    return failure;
  }

  clear() {
    this.planned.clear();
  }
}

function plannedFailure(body) {
  const { method, path, message } = body;
  const status = Number(body.status ?? 500);
  const times = Number(body.times ?? 1);
  if (typeof method !== 'string' || typeof path !== 'string' || !path.startsWith('/')) {
    fail(400, 'method and path (such as "POST" and "/customers") are required');
  }
  if (!Number.isInteger(status) || status < 400 || status > 599) fail(400, 'status must be an error status');
  if (!Number.isInteger(times) || times < 1) fail(400, 'times must be a whole number from 1');
  return { method: method.toUpperCase(), path, failure: { status, message: String(message ?? '服务器内部错误'), times } };
}

const ROUTE_KEY = /^(?:(GET|POST|PUT|PATCH|DELETE) )?\/\S*$/;

const pathList = (body) => {
  const paths = body.paths ?? [];
  if (!Array.isArray(paths) || paths.some((p) => typeof p !== 'string' || !ROUTE_KEY.test(p))) {
    fail(400, 'paths must be a list of API paths such as "/products" or "POST /customers"');
  }
  return paths;
};

/** The hold and answer keys that a request matches, most specific first. */
export function routeKeys(method, apiPath) {
  return method === 'GET' ? [`GET ${apiPath}`, apiPath] : [`${method} ${apiPath}`];
}

// Answers put in place of what chosen routes would answer ("POST /auth/login"),
// until cleared: for answers the service must never give, such as a token that
// is not text.
export class Answers {
  constructor() {
    this.byRoute = new Map(); // "METHOD /path" -> { status, body }
  }

  find(keys) {
    for (const key of keys) if (this.byRoute.has(key)) return this.byRoute.get(key);
    return undefined;
  }

  set(route, status, body) {
    this.byRoute.set(route, { status, body });
  }

  clear() {
    this.byRoute.clear();
  }
}

const count = (value) => {
  const n = Number(value ?? 0);
  return Number.isInteger(n) && n >= 0 && n <= 100000 ? n : fail(400, 'counts must be whole numbers');
};

export function controlRoutes(root, { store, holds, failures, answers, forms, log, refusals, settings }) {
  const control = (method, path, handler) => root(method, `/__test${path}`, handler, { open: true, control: true });
  control('POST', '/hold', (s, { body }) => {
    holds.hold(pathList(body));
    return [200, { held: holds.waiting() }];
  });
  control('POST', '/release', (s, { body }) => [200, { released: holds.release(body.paths && pathList(body)) }]);
  control('GET', '/held', () => [200, { held: holds.waiting() }]);
  control('POST', '/fail', (s, { body }) => {
    const { method, path, failure } = plannedFailure(body);
    failures.plan(method, path, failure);
    return [200, { planned: { method, path, ...failure } }];
  });
  control('POST', '/answer', (s, { body }) => {
    const [route] = pathList({ paths: [body.route] });
    const status = Number(body.status ?? 200);
    if (!route.includes(' ') || !Number.isInteger(status) || status < 100 || status > 599) {
      fail(400, 'route must be "METHOD /path" and status an HTTP status');
    }
    answers.set(route, status, body.body ?? {});
    return [200, { route, status }];
  });
  control('POST', '/revoke-tokens', () => {
    const revoked = store.tokens.size;
    store.tokens.clear();
    return [200, { revoked }];
  });
  control('POST', '/reset', () => {
    holds.release();
    failures.clear();
    answers.clear();
    forms.reset();
    log.length = 0;
    refusals.length = 0;
    seedSample(store);
    return [200, { ok: true }];
  });
  control('POST', '/seed', (s, { body }) => {
    const email = String(body.email ?? SAMPLE_OWNER.email).toLowerCase();
    const user = [...store.users.values()].find((u) => u.email === email) ?? fail(404, 'no such user');
    const counts = { products: count(body.products), customers: count(body.customers), orders: count(body.orders) };
    return [200, seedBulk(store, user.shopId, counts)];
  });
  // How the service words its answers from now on: { keys, lists, numbers, optional, details, errors, noContent }.
  control('POST', '/forms', (s, { body }) => [200, { forms: forms.set(body) }]);
  // A shop's records as the service holds them, in no answer form: what the tests compare the pages with.
  control('GET', '/records/:kind', (s, { params, query }) => {
    const email = String(query.get('email') ?? SAMPLE_OWNER.email).toLowerCase();
    const user = [...store.users.values()].find((u) => u.email === email) ?? fail(404, 'no such user');
    const kinds = { products: store.products, customers: store.customers, orders: store.orders, tasks: store.tasks };
    const records = params.kind === 'stock-records' ? store.stockRecords
      : [...(kinds[params.kind] ?? fail(404, `no records of kind ${params.kind}`)).values()];
    return [200, { [params.kind]: records.filter((r) => r.shopId === user.shopId) }];
  });
  control('GET', '/requests', () => [200, { requests: log }]);
  // The requests refused for a body outside the contract, each with the keys at fault; "take" empties the list.
  control('GET', '/refusals', () => [200, { refusals }]);
  control('POST', '/refusals/take', () => [200, { refusals: refusals.splice(0) }]);
  control('POST', '/requests/clear', () => {
    log.length = 0;
    return [200, { ok: true }];
  });
  control('POST', '/update', (s, { body }) => {
    if (typeof body.version !== 'string' || !body.version) fail(400, 'version must be text');
    settings.updateVersion = body.version;
    return [200, { version: settings.updateVersion }];
  });
}
