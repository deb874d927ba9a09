// Starts the stand-in where the front end was built to find the service, and
// gives the tests a client of its "/__test/" controls.

import { readFileSync } from 'node:fs';
import { afterEach } from 'node:test';
import { fileURLToPath } from 'node:url';

import { startProcess } from './process.mjs';

// A request that the stand-in refused for its body (a key it does not take,
// of the wrong kind, or missing) fails the test that was running: such a slip
// of the client would otherwise show only as a toast nobody looks at.
const running = new Set();

function refusalError(refusals) {
  const lines = refusals.map((r) => `${r.method} ${r.path}: ${r.refused.join('; ')}`);
  return new Error(`the stand-in refused ${refusals.length} request(s) for their bodies:\n  ${lines.join('\n  ')}`);
}

async function checkRefusals(control) {
  // A stand-in that can no longer be asked has failed its tests some other way.
  const refusals = await control.takeRefusals().catch(() => []);
  if (refusals.length === 0) return;
  const error = refusalError(refusals);
  // A test that already failed on its own, often by waiting in vain for what
  // the refused request should have brought, reports only that failure: the
  // refusal behind it is told on the error stream as well.
  console.error(error.message);
  throw error;
}

if (process.env.NODE_TEST_CONTEXT) {
  afterEach(async () => {
    for (const control of running) await checkRefusals(control);
  });
}

export const REPO_ROOT = fileURLToPath(new URL('../..', import.meta.url));

// The same origin the build bakes into the front end: SORV_SERVICE_ORIGIN, else config/service.json.
export function serviceOrigin() {
  const configured = JSON.parse(readFileSync(new URL('../../config/service.json', import.meta.url), 'utf8')).origin;
  return new URL(process.env.SORV_SERVICE_ORIGIN || configured);
}

export async function startStandin() {
  const origin = serviceOrigin();
  if (origin.protocol !== 'http:') throw new Error(`the stand-in serves plain http, not ${origin.href}`);
  const port = origin.port || '80';
  const script = fileURLToPath(new URL('../standin/server.mjs', import.meta.url));
  const proc = await startProcess(process.execPath, [script, '--port', port, '--host', origin.hostname], {
    ready: /^standin listening on (\S+)$/,
    name: `stand-in on ${origin.host} (the front end is built against ${origin.origin}; is another copy running?)`,
    timeoutMs: 30000,
  });
  const base = proc.match[1];
  const control = controlClient(base);
  running.add(control);
  return {
    origin: base,
    control,
    call: serviceClient(base),
    async stop() {
      running.delete(control);
      try {
        await checkRefusals(control);
      } finally {
        await proc.stop();
      }
    },
  };
}

// The service's API as another client of the shop would call it: the parsed answer.
export function serviceClient(base) {
  return async (method, path, { token, body } = {}) => {
    const response = await fetch(`${base}/api${path}`, {
      method,
      headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: body && JSON.stringify(body),
    });
    return response.json();
  };
}

export function controlClient(base) {
  const call = async (method, path, body) => {
    const response = await fetch(`${base}/__test${path}`, {
      method,
      headers: body ? { 'Content-Type': 'application/json' } : {},
      body: body ? JSON.stringify(body) : undefined,
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`stand-in control ${path}: ${answer.message}`);
    return answer;
  };
  return {
    hold: (paths) => call('POST', '/hold', { paths }),
    release: (paths) => call('POST', '/release', paths ? { paths } : {}),
    held: async () => (await call('GET', '/held')).held,
    // The next `times` requests of that method and API path answer `status` with `message`.
    failNext: (method, path, { status = 500, message, times = 1 } = {}) =>
      call('POST', '/fail', { method, path, status, message, times }),
    // Until reset, `route` ("POST /auth/login") answers `status` and `body` instead.
    answer: (route, status, body) => call('POST', '/answer', { route, status, body }),
    revokeTokens: () => call('POST', '/revoke-tokens', {}),
    reset: () => call('POST', '/reset', {}),
    seed: (counts) => call('POST', '/seed', counts),
    requests: async () => (await call('GET', '/requests')).requests,
    // The requests refused for their bodies since the last take, each with the keys at fault.
    takeRefusals: async () => (await call('POST', '/refusals/take', {})).refusals,
    // The owner's records as the service holds them, whatever form the answers take.
    records: async (kind) => (await call('GET', `/records/${kind}`))[kind],
    // How the service words its answers from now on (see the stand-in's forms); reset goes back to the plain form.
    setForms: (forms) => call('POST', '/forms', forms),
    clearRequests: () => call('POST', '/requests/clear', {}),
    setUpdateVersion: (version) => call('POST', '/update', { version }),
    // The next `times` answers of `route` ("GET /products") come `pieceBytes` at a time, one piece every
    // `everyMs`; with `stopAfterBytes` they stop there and never end.
    pace: (route, options = {}) => call('POST', '/pace', { route, ...options }),
    paced: async () => (await call('GET', '/paced')).paced,
    // Resolves once `count` requests wait on each of the held paths.
    async waitHeld(paths, count = 1, timeoutMs = 30000) {
      const deadline = Date.now() + timeoutMs;
      while (Date.now() < deadline) {
        const held = await this.held();
        if (paths.every((path) => (held[path] ?? 0) >= count)) return held;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      throw new Error(`no request reached the held paths ${paths.join(', ')} within ${timeoutMs} ms`);
    },
  };
}
