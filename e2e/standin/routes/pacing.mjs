// Answers that come slowly, as over a poor line: the next answers of a chosen
// route arrive in pieces, one every so often, and may stop part way and never
// end. A test control under "/__test/", like the others; each pace is used up
// by the requests it was set for.
//   POST /__test/pace {route: "GET /products", pieceBytes, everyMs, stopAfterBytes?, times?}
//   GET  /__test/paced   the paced answers so far: route, bytes sent, whether it ended, ms taken

import { fail } from '../http.mjs';

const ROUTE = /^(GET|POST|PUT|PATCH|DELETE) \/\S*$/;

function paceOf(body) {
  const whole = (value, name, least) => {
    const n = Number(value);
    return Number.isInteger(n) && n >= least ? n : fail(400, `${name} must be a whole number from ${least}`);
  };
  if (typeof body.route !== 'string' || !ROUTE.test(body.route)) fail(400, 'route must be "METHOD /path"');
  return {
    route: body.route,
    pieceBytes: whole(body.pieceBytes ?? 256, 'pieceBytes', 1),
    everyMs: whole(body.everyMs ?? 200, 'everyMs', 0),
    stopAfterBytes: body.stopAfterBytes === undefined ? null : whole(body.stopAfterBytes, 'stopAfterBytes', 0),
    times: whole(body.times ?? 1, 'times', 1),
  };
}

export function pacingControls(root) {
  const paces = new Map(); // route -> pace
  const paced = [];
  const control = (method, path, handler) => root(method, `/__test${path}`, handler, { open: true, control: true });
  control('POST', '/pace', (s, { body }) => {
    const pace = paceOf(body);
    paces.set(pace.route, pace);
    return [200, { pace }];
  });
  control('GET', '/paced', () => [200, { paced }]);

  // Looks at every request before it is dispatched; an answer of a paced
  // route is sent piece by piece instead of at once.
  return function watch(req, res) {
    const path = new URL(req.url, 'http://standin').pathname;
    const route = `${req.method} ${path.slice(4)}`;
    const pace = path.startsWith('/api/') && paces.get(route);
    if (!pace) return;
    if (--pace.times === 0) paces.delete(route);
    const record = { route, bytes: 0, ended: false, ms: null };
    paced.push(record);
    const end = res.end.bind(res);
    res.end = (chunk) => {
      const bytes = Buffer.isBuffer(chunk) ? chunk : Buffer.from(chunk ?? '');
      const started = Date.now();
      const next = () => {
        if (res.destroyed) return;
        if (record.bytes >= bytes.length) {
          Object.assign(record, { ended: true, ms: Date.now() - started });
          end();
          return;
        }
        if (pace.stopAfterBytes !== null && record.bytes >= pace.stopAfterBytes) return; // the rest never comes
        const piece = bytes.subarray(record.bytes, record.bytes + pace.pieceBytes);
        record.bytes += piece.length;
        res.write(piece);
        setTimeout(next, pace.everyMs);
      };
      next();
      return res;
    };
  };
}
