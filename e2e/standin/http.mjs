// Small HTTP toolkit for the stand-in: a route table with path parameters,
// body reading with a size limit, JSON answers and the CORS rules.

export class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

// A body that the service's contract does not allow: answered 400, naming
// the keys, and kept in the stand-in's list of refusals for the tests to see.
export class Refusal extends HttpError {
  constructor(problems) {
    super(400, `请求字段不正确：${problems.join('；')}`);
    this.problems = problems;
  }
}

export const fail = (status, message) => {
  throw new HttpError(status, message);
};

const JSON_LIMIT = 32 * 1024 * 1024;

export function readBody(req, limit = JSON_LIMIT) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) {
        reject(new HttpError(413, '请求体过大'));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

export async function readJson(req) {
  const raw = (await readBody(req)).toString('utf8');
  if (raw.trim() === '') return {};
  try {
    return JSON.parse(raw);
  } catch {
    throw new Refusal(['请求体不是有效的 JSON']);
  }
}

// The application runs from its own scheme in the window and from a loopback
// address in development mode; no other page may read the service's answers.
export function isAllowedOrigin(origin) {
  if (!origin) return false;
  if (origin === 'sorv://app') return true;
  return /^http:\/\/(127\.0\.0\.1|localhost)(:\d{1,5})?$/.test(origin);
}

export function corsHeaders(req) {
  const origin = req.headers.origin;
  if (!isAllowedOrigin(origin)) return {};
  return {
    'Access-Control-Allow-Origin': origin,
    'Access-Control-Allow-Methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
    'Access-Control-Allow-Headers': 'Content-Type, Authorization',
    'Access-Control-Max-Age': '600',
    Vary: 'Origin',
  };
}

export function send(req, res, status, body, type = 'application/json; charset=utf-8', extra = {}) {
  const payload = Buffer.isBuffer(body) ? body : Buffer.from(body ?? '');
  res.writeHead(status, {
    ...corsHeaders(req),
    'Content-Type': type,
    'Content-Length': payload.length,
    'Cache-Control': 'no-store',
    ...extra,
  });
  res.end(req.method === 'HEAD' ? undefined : payload);
}

/** An answer without a body: 204 No Content. */
export function sendNothing(req, res, status = 204) {
  res.writeHead(status, { ...corsHeaders(req), 'Cache-Control': 'no-store' });
  res.end();
}

export function sendJson(req, res, status, value) {
  send(req, res, status, JSON.stringify(value));
}

// Routes are "METHOD /path/:param"; the first match wins.
export class Router {
  constructor() {
    this.routes = [];
  }

  add(method, pattern, handler) {
    const names = [];
    const source = pattern
      .split('/')
      .map((part) => {
        if (part.startsWith(':')) {
          names.push(part.slice(1));
          return '([^/]+)';
        }
        if (part === '*') {
          names.push('rest');
          return '(.+)';
        }
        return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
      })
      .join('/');
    this.routes.push({ method, pattern, regex: new RegExp(`^${source}$`), names, handler });
    return this;
  }

  match(method, path) {
    let pathKnown = false;
    for (const route of this.routes) {
      const found = route.regex.exec(path);
      if (!found) continue;
      pathKnown = true;
      if (route.method !== method && !(route.method === 'GET' && method === 'HEAD')) continue;
      const params = {};
      route.names.forEach((name, i) => {
        params[name] = decodeURIComponent(found[i + 1]);
      });
      return { handler: route.handler, params, pattern: route.pattern };
    }
    return { pathKnown };
  }
}
