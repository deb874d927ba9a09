// The stand-in of the merchant service: routes, authentication, CORS and the
// loopback listeners. Everything lives in memory for the life of the process.

import { createServer } from 'node:http';

import { bodyShapeFor } from './bodies.mjs';
import { Forms } from './forms.mjs';
import { NO_BODY, problemsOf } from './contract.mjs';
import { HttpError, Refusal, Router, corsHeaders, isAllowedOrigin, readJson, send, sendJson, sendNothing } from './http.mjs';
import { assistRoutes } from './routes/assist.mjs';
import { authRoutes } from './routes/auth.mjs';
import { Answers, Failures, Holds, controlRoutes, routeKeys } from './routes/controls.mjs';
import { customerRoutes } from './routes/customers.mjs';
import { orderPageRoutes } from './routes/orderPage.mjs';
import { orderRoutes } from './routes/orders.mjs';
import { pacingControls } from './routes/pacing.mjs';
import { productRoutes } from './routes/products.mjs';
import { shopRoutes } from './routes/shops.mjs';
import { stockRoutes } from './routes/stock.mjs';
import { taskRoutes } from './routes/tasks.mjs';
import { updateRoutes } from './routes/updates.mjs';
import { uploadRoutes } from './routes/uploads.mjs';
import { seedSample } from './sample.mjs';
import { authenticate, createStore } from './store.mjs';

const LOG_LIMIT = 5000;
const BODY_METHODS = new Set(['POST', 'PUT', 'PATCH', 'DELETE']);

export function createStandin({ host = 'localhost', port = 8787, updateVersion = '1.4.3', quiet = false } = {}) {
  const store = createStore();
  const holds = new Holds();
  const failures = new Failures();
  const answers = new Answers();
  const forms = new Forms();
  const log = [];
  const refusals = [];
  const settings = { updateVersion };
  const router = new Router();
  const root = (method, path, handler, options = {}) => router.add(method, path, { run: handler, ...options });
  const api = (method, path, handler, options = {}) => root(method, `/api${path}`, handler, options);
  for (const group of [authRoutes, productRoutes, customerRoutes, orderRoutes, taskRoutes, shopRoutes, stockRoutes, assistRoutes]) {
    group(api);
  }
  uploadRoutes(api, root);
  updateRoutes(root, settings);
  orderPageRoutes(root);
  controlRoutes(root, { store, holds, failures, answers, forms, log, refusals, settings });
  const pace = pacingControls(root);
  seedSample(store);

  let origin = `http://${host}:${port}`;
  const servers = [];

  async function dispatch(req, res) {
    const url = new URL(req.url, 'http://standin');
    const path = url.pathname;
    const isControl = path.startsWith('/__test/');
    if (req.method === 'OPTIONS') {
      const allowed = !isControl && isAllowedOrigin(req.headers.origin);
      res.writeHead(allowed ? 204 : 403, { ...corsHeaders(req), 'Content-Length': 0 });
      res.end();
      return;
    }
    const entry = { method: req.method, path, query: url.search, authorized: Boolean(req.headers.authorization),
      origin: req.headers.origin ?? null, at: Date.now() };
    if (!isControl) {
      log.push(entry);
      if (log.length > LOG_LIMIT) log.splice(0, log.length - LOG_LIMIT);
    }
    try {
      await respond(req, res, url);
    } catch (error) {
      if (error instanceof Refusal) {
        entry.refused = error.problems;
        refusals.push(entry);
        if (refusals.length > LOG_LIMIT) refusals.splice(0, refusals.length - LOG_LIMIT);
      }
      throw error;
    }
  }

  async function respond(req, res, url) {
    const path = url.pathname;
    const found = router.match(req.method, path);
    if (!found.handler) throw new HttpError(found.pathKnown ? 405 : 404, found.pathKnown ? '不支持的请求方法' : '接口不存在');
    const route = found.handler;
    // A page in a browser must never reach the controls, even with a simple request.
    if (route.control && req.headers.origin) throw new HttpError(403, 'test controls take no browser requests');
    const context = { req, params: found.params, query: url.searchParams, origin, body: {} };
    if (!route.open) {
      context.user = authenticate(store, req).user;
      context.shop = store.shops.get(context.user.shopId);
    }
    if (!route.raw && BODY_METHODS.has(req.method)) {
      context.body = await readJson(req);
      if (!context.body || typeof context.body !== 'object' || Array.isArray(context.body)) {
        throw new Refusal(['请求体必须是 JSON 对象']);
      }
    }
    const apiPath = path.startsWith('/api/') ? path.slice(4) : null;
    if (apiPath && !route.raw) {
      const problems = problemsOf(bodyShapeFor(`${req.method} ${found.pattern.slice(4)}`, context.body) ?? NO_BODY,
        context.body);
      if (problems.length > 0) throw new Refusal(problems);
    }
    const keys = apiPath ? routeKeys(req.method, apiPath) : [];
    const heldKey = keys.find((key) => holds.isHeld(key));
    if (heldKey) await holds.wait(heldKey);
    const failure = apiPath && failures.take(req.method, apiPath);
    if (failure) throw new HttpError(failure.status, failure.message);
    const replaced = answers.find(keys);
    if (replaced) return sendJson(req, res, replaced.status, replaced.body);
    const answer = await route.run(store, context);
    if (!Array.isArray(answer)) return send(req, res, answer.status, answer.bytes, answer.type, answer.headers);
    if (!apiPath) return sendJson(req, res, answer[0], answer[1]);
    const worded = forms.answer(route, answer[0], answer[1]);
    if (worded.empty) return sendNothing(req, res, worded.status);
    return sendJson(req, res, worded.status, worded.body);
  }

  function handle(req, res) {
    pace(req, res);
    dispatch(req, res).catch((error) => {
      if (res.headersSent) return res.destroy();
      // The service's own errors take the current answer form; the controls always answer plainly.
      const reply = (status, message) => {
        if (req.url.startsWith('/__test/')) return sendJson(req, res, status, { message });
        const { bytes, type } = forms.error(status, message);
        return send(req, res, status, bytes, type);
      };
      if (error instanceof HttpError) return reply(error.status, error.message);
      if (error instanceof URIError) return reply(400, '请求地址不正确');
      if (!quiet) console.error('[standin]', error);
      reply(500, '服务器内部错误');
    });
  }

  function listenOn(address, wantedPort) {
    return new Promise((resolve, reject) => {
      const server = createServer({ keepAliveTimeout: 5000 }, handle);
      server.once('error', reject);
      server.listen({ host: address, port: wantedPort, ipv6Only: address === '::1' }, () => {
        server.off('error', reject);
        servers.push(server);
        resolve(server.address().port);
      });
    });
  }

  return {
    store,
    holds,
    failures,
    forms,
    log,
    refusals,
    settings,
    get origin() {
      return origin;
    },
    // "localhost" listens on both loopback addresses, since browsers and curl may pick either.
    async listen() {
      const first = host === 'localhost' ? '127.0.0.1' : host;
      const bound = await listenOn(first, port);
      if (host === 'localhost') {
        await listenOn('::1', bound).catch((error) => {
          if (!['EADDRNOTAVAIL', 'EAFNOSUPPORT'].includes(error.code)) throw error;
        });
      }
      origin = `http://${host}:${bound}`;
      return origin;
    },
    async close() {
      holds.release();
      await Promise.all(
        servers.map((server) => new Promise((resolve) => {
          server.close(() => resolve());
          server.closeAllConnections();
        })),
      );
      servers.length = 0;
    },
  };
}
