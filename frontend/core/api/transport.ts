// One exchange with the service through the browser view's HTTP client. The
// time limit is for silence: the exchange is given up when nothing arrives for
// that long, before the answer starts or between its pieces, so a large
// answer on a slow line is read to its end while it keeps coming. What the
// request sends cannot be watched, so until the answer starts the limit grows
// with the size of the body. A failure of the connection itself is told in the
// user's words instead of the engine's ("Failed to fetch", "Load failed", …).

export const REQUEST_TIMEOUT_MS = 30_000;
/** The slowest upload the limit allows for before the answer starts: 32 KiB a second (256 kbit/s). */
export const UPLOAD_BYTES_PER_SECOND = 32 * 1024;
export const TIMEOUT_MESSAGE = '请求超时，请检查网络连接';
export const UNREACHABLE_MESSAGE = '无法连接服务器，请检查网络连接';

declare global {
  // Tests of the running page shorten the time limit; nothing else sets it.
  var __SORV_REQUEST_TIMEOUT_MS__: number | undefined;
}

/** The time limit now in force; read at every request, so a page can change it while it runs. */
export function requestTimeoutMs(): number {
  const override = globalThis.__SORV_REQUEST_TIMEOUT_MS__;
  return typeof override === 'number' && Number.isFinite(override) && override > 0 ? override : REQUEST_TIMEOUT_MS;
}

const textBytes = (text: string) => new Blob([text]).size;

/** The number of bytes a request body sends (a form's text fields and files included). */
export function bodyBytes(body: RequestInit['body']): number {
  if (body === null || body === undefined) return 0;
  if (typeof body === 'string') return textBytes(body);
  if (body instanceof Blob) return body.size;
  if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) return body.byteLength;
  if (body instanceof URLSearchParams) return textBytes(body.toString());
  if (body instanceof FormData) {
    let total = 0;
    for (const [name, value] of body) total += textBytes(name) + (typeof value === 'string' ? textBytes(value) : value.size);
    return total;
  }
  return 0;
}

/** How long the request may wait for its answer to start: the limit, plus the time its body takes at the slowest upload. */
export function firstByteLimitMs(body: RequestInit['body']): number {
  return requestTimeoutMs() + Math.floor((bodyBytes(body) / UPLOAD_BYTES_PER_SECOND) * 1000);
}

// Statuses whose answers carry no body (a Response made with one fails).
const NO_BODY = new Set([101, 103, 204, 205, 304]);

// The answer's body as it arrives, each piece telling the watch that the line is alive.
function watched(response: Response, alive: () => void): Response {
  if (!response.body || NO_BODY.has(response.status)) return response;
  const body = response.body.pipeThrough(
    new TransformStream<Uint8Array, Uint8Array>({
      transform(chunk, controller) {
        alive();
        controller.enqueue(chunk);
      },
    }),
  );
  return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
}

/**
 * Sends the request and hands the answer to `read`, giving up after a silence
 * longer than the limit. Errors that `read` throws itself pass unchanged; a
 * connection that breaks while the answer is read counts as unreachable too.
 */
export async function exchange<T>(url: string, init: RequestInit, read: (response: Response) => Promise<T>): Promise<T> {
  const controller = new AbortController();
  let timedOut = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const giveUpAfter = (ms: number) => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, ms);
  };
  giveUpAfter(firstByteLimitMs(init.body));
  try {
    let response: Response;
    try {
      response = await fetch(url, { ...init, signal: controller.signal });
    } catch {
      throw new Error(timedOut ? TIMEOUT_MESSAGE : UNREACHABLE_MESSAGE);
    }
    const limit = requestTimeoutMs();
    giveUpAfter(limit);
    try {
      return await read(watched(response, () => giveUpAfter(limit)));
    } catch (error) {
      if (timedOut) throw new Error(TIMEOUT_MESSAGE);
      // Body reads fail with a TypeError when the connection drops; a parser's
      // SyntaxError and the reader's own errors are not connection failures.
      if (error instanceof TypeError) throw new Error(UNREACHABLE_MESSAGE);
      throw error;
    }
  } finally {
    clearTimeout(timer);
  }
}
