// Helpers of the bridge tests: a raw bridge call as the page makes it, and a
// tiny HTTP server on the loopback address for the shell's HTTP service.

import { createServer } from 'node:http';

/** One bridge call; gives the status, the content type and the decoded answer. */
export async function call(shell, command, body = {}, { headers = {}, token = shell.token } = {}) {
  const raw = body instanceof Uint8Array;
  const response = await fetch(`${shell.url}ipc/${encodeURIComponent(command)}`, {
    method: 'POST',
    headers: {
      'Content-Type': raw ? 'application/octet-stream' : 'application/json',
      ...(token ? { 'X-Bridge-Token': token } : {}),
      ...headers,
    },
    body: raw ? body : JSON.stringify(body),
  });
  const type = response.headers.get('content-type') ?? '';
  const bytes = new Uint8Array(await response.arrayBuffer());
  let answer = bytes;
  if (type.startsWith('application/json')) answer = JSON.parse(new TextDecoder().decode(bytes));
  return { status: response.status, type, answer };
}

/** Expects success and gives the answer. */
export async function ok(shell, command, body) {
  const result = await call(shell, command, body);
  if (result.status !== 200) {
    throw new Error(`${command} answered ${result.status}: ${JSON.stringify(result.answer)}`);
  }
  return result.answer;
}

/**
 * A loopback server with three routes: /stream sends "first-" at once and
 * "second" when `releaseSecond` is called (or after a safety delay), /empty
 * answers 204, /echo answers the request's method, headers and body.
 */
export async function startOrigin() {
  let release;
  const second = new Promise((resolve) => (release = resolve));
  const pending = new Set();
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    if (url.pathname === '/stream') {
      res.writeHead(200, { 'Content-Type': 'text/plain', 'X-Origin': 'yes' });
      res.write('first-');
      const safety = setTimeout(release, 5000);
      pending.add(safety);
      second.then(() => res.end('second'));
      return;
    }
    if (url.pathname === '/empty') {
      res.writeHead(204);
      res.end();
      return;
    }
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(
        JSON.stringify({ method: req.method, headers: req.headers, body: Buffer.concat(chunks).toString() }),
      );
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    // The shell's HTTP scope admits the loopback host name on any port.
    url: `http://localhost:${port}`,
    port,
    releaseSecond: () => release(),
    stop: () =>
      new Promise((resolve) => {
        for (const timer of pending) clearTimeout(timer);
        release();
        server.closeAllConnections?.();
        server.close(() => resolve());
      }),
  };
}
