// fetch() over the shell's HTTP service, for the few requests that must leave
// from the shell rather than the browser view (the update download). The body
// crosses the bridge as raw chunks, one call per chunk, never as JSON.
import { invoke } from './invoke';

export interface ClientOptions {
  /** 0 follows no redirect; n at most n. */
  maxRedirections?: number;
  /** Milliseconds allowed for connecting. */
  connectTimeout?: number;
  proxy?: unknown;
  danger?: unknown;
}

interface FetchSendAnswer {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

const NULL_BODY_STATUSES = [101, 103, 204, 205, 304];
const CANCELLED = 'Request cancelled';

function cancelled(): Error {
  return new Error(CANCELLED);
}

function releaseBody(rid: number): void {
  invoke('plugin:http|fetch_cancel_body', { rid }).catch(() => undefined);
}

/** Reads the next chunk; null once the shell has sent the end marker. */
async function readChunk(rid: number): Promise<Uint8Array | null> {
  const answer = await invoke<Uint8Array>('plugin:http|fetch_read_body', { rid });
  if (!(answer instanceof Uint8Array) || answer.byteLength === 0) {
    throw new Error('malformed body chunk from the shell');
  }
  if (answer[answer.byteLength - 1] === 1) return null;
  return answer.slice(0, answer.byteLength - 1);
}

function bodyStream(rid: number, signal: AbortSignal | null | undefined): ReadableStream<Uint8Array> {
  let settled = false;
  const onAbort = (controller: ReadableStreamDefaultController<Uint8Array>) => {
    if (settled) return;
    settled = true;
    controller.error(cancelled());
    releaseBody(rid);
  };
  return new ReadableStream<Uint8Array>({
    start(controller) {
      signal?.addEventListener('abort', () => onAbort(controller), { once: true });
    },
    async pull(controller) {
      if (settled) return;
      try {
        const chunk = await readChunk(rid);
        if (settled) return;
        if (chunk) {
          controller.enqueue(chunk);
          return;
        }
        settled = true; // the shell released the body with the end marker
        controller.close();
      } catch (error) {
        if (settled) return;
        settled = true;
        controller.error(error);
        releaseBody(rid);
      }
    },
    cancel() {
      if (settled) return;
      settled = true;
      releaseBody(rid);
    },
  });
}

function buildResponse(answer: FetchSendAnswer, body: ReadableStream<Uint8Array> | null): Response {
  // The Response constructor refuses 1xx statuses; carry them on the instance.
  const constructible = answer.status >= 200 && answer.status <= 599;
  const response = new Response(body, {
    status: constructible ? answer.status : 200,
    statusText: answer.statusText,
    headers: answer.headers,
  });
  if (!constructible) Object.defineProperty(response, 'status', { value: answer.status });
  Object.defineProperty(response, 'url', { value: answer.url });
  return response;
}

export async function fetch(
  input: URL | Request | string,
  init?: RequestInit & ClientOptions,
): Promise<Response> {
  const { maxRedirections, connectTimeout, proxy, danger, ...requestInit } = init ?? {};
  const signal = requestInit.signal ?? (input instanceof Request ? input.signal : null);
  if (signal?.aborted) throw cancelled();

  const request = new Request(input, requestInit);
  const bytes = new Uint8Array(await request.arrayBuffer());
  const clientConfig = {
    method: request.method,
    url: request.url,
    headers: Array.from(request.headers.entries()),
    data: bytes.byteLength > 0 ? Array.from(bytes) : null,
    maxRedirections,
    connectTimeout,
    proxy,
    danger,
  };
  if (signal?.aborted) throw cancelled();

  const rid = await invoke<number>('plugin:http|fetch', { clientConfig });
  const cancelRequest = () => void invoke('plugin:http|fetch_cancel', { rid }).catch(() => undefined);
  if (signal?.aborted) {
    cancelRequest();
    throw cancelled();
  }
  signal?.addEventListener('abort', cancelRequest, { once: true });
  let answer: FetchSendAnswer;
  try {
    answer = await invoke<FetchSendAnswer>('plugin:http|fetch_send', { rid });
  } finally {
    signal?.removeEventListener('abort', cancelRequest);
  }

  if (NULL_BODY_STATUSES.includes(answer.status)) {
    // Nothing will read this body, so let the shell drop what it holds.
    if (typeof answer.rid === 'number') releaseBody(answer.rid);
    return buildResponse(answer, null);
  }
  if (signal?.aborted) {
    releaseBody(answer.rid);
    throw cancelled();
  }
  return buildResponse(answer, bodyStream(answer.rid, signal));
}
