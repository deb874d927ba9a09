// One exchange with the service through the browser view's HTTP client: the
// request and the reading of its answer share one time limit, and a failure of
// the connection itself is told in the user's words instead of the engine's
// ("Failed to fetch", "Load failed", …).

export const REQUEST_TIMEOUT_MS = 30_000;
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

/**
 * Sends the request and hands the answer to `read` within the time limit.
 * Errors that `read` throws itself pass unchanged; a connection that breaks
 * while the answer is read counts as unreachable too.
 */
export async function exchange<T>(url: string, init: RequestInit, read: (response: Response) => Promise<T>): Promise<T> {
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, requestTimeoutMs());
  try {
    let response: Response;
    try {
      response = await fetch(url, { ...init, signal: controller.signal });
    } catch {
      throw new Error(timedOut ? TIMEOUT_MESSAGE : UNREACHABLE_MESSAGE);
    }
    try {
      return await read(response);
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
