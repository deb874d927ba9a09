// The one road from the page to the shell. Both the window's custom scheme and
// the development server answer POST /ipc/<command> on the page's own origin,
// so the same code runs in either place. In the window, calls with JSON on
// both sides go by the shell's script message handler instead when it is
// there: many calls at once settle sooner than through the browser's fetch
// machinery. The engine hands byte arrays to and from the handler as plain
// objects, so a body travels there as text (JSON as its own text, bytes one
// character per byte); that makes large byte bodies several times slower than
// fetch, so calls that carry bytes either way keep to fetch.

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  /** Call options; the shell reads them as request headers. */
  headers?: Record<string, string>;
}

const TOKEN_META = 'meta[name="sorv-bridge-token"]';

/** The one command that answers raw bytes. */
const BYTES_ANSWER_COMMAND = 'plugin:http|fetch_read_body';

/**
 * JSON text of an argument object as the shell expects it: keys whose value is
 * undefined are left out, byte arrays travel as arrays of numbers and maps as
 * objects, at any depth.
 */
export function serializeArgs(args: Record<string, unknown>): string {
  return JSON.stringify(args, (_key, value: unknown) => {
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (ArrayBuffer.isView(value) && !(value instanceof DataView)) {
      return Array.from(value as unknown as ArrayLike<number>);
    }
    if (value instanceof Map) return Object.fromEntries(value);
    return value;
  });
}

function bridgeToken(): string | null {
  if (typeof document === 'undefined') return null;
  return document.querySelector<HTMLMetaElement>(TOKEN_META)?.content ?? null;
}

function isRawBody(args: InvokeArgs): args is Uint8Array | ArrayBuffer {
  return args instanceof ArrayBuffer || args instanceof Uint8Array;
}

function describe(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** An answer as both transports deliver it: status, content type and body bytes. */
interface BridgeAnswer {
  status: number;
  contentType: string;
  body: Uint8Array;
}

/** The shell's message handler with replies; only the window has it. */
interface MessageHandler {
  postMessage(message: { path: string; headers: Record<string, string>; body: string }): Promise<unknown>;
}

/** The bytes of a message's byte body: one character per byte. */
export function textToBytes(text: string): Uint8Array {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

function messageHandler(): MessageHandler | undefined {
  if (typeof window === 'undefined') return undefined;
  const webkit = (window as { webkit?: { messageHandlers?: { sorvIpc?: MessageHandler } } }).webkit;
  return webkit?.messageHandlers?.sorvIpc;
}

function failureText(cmd: string, answer: BridgeAnswer): string {
  const text = new TextDecoder().decode(answer.body);
  if (answer.status === 400) {
    // The shell's error is a JSON text; hand the text itself to the caller.
    try {
      const value: unknown = JSON.parse(text);
      return typeof value === 'string' ? value : JSON.stringify(value);
    } catch {
      return text;
    }
  }
  return `bridge call ${cmd} failed with status ${answer.status}${text ? `: ${text}` : ''}`;
}

function decodeAnswer<T>(cmd: string, answer: BridgeAnswer): T {
  if (answer.status !== 200) throw failureText(cmd, answer);
  if (answer.contentType.startsWith('application/octet-stream')) return answer.body as T;
  const text = new TextDecoder().decode(answer.body);
  try {
    return (text === '' ? null : JSON.parse(text)) as T;
  } catch {
    throw `bridge call ${cmd} answered text that is not JSON`;
  }
}

async function viaFetch(path: string, headers: Record<string, string>, body: BodyInit): Promise<BridgeAnswer> {
  const response = await fetch(path, { method: 'POST', headers, body });
  const bytes = await response.arrayBuffer().catch((error: unknown) => {
    // A failure's text is only a nicety; a success's body is the answer.
    if (response.status === 200) throw error;
    return new ArrayBuffer(0);
  });
  return {
    status: response.status,
    contentType: response.headers.get('Content-Type') ?? '',
    body: new Uint8Array(bytes),
  };
}

interface MessageReply {
  status: number;
  contentType: string;
  body: string;
}

function isReply(value: unknown): value is MessageReply {
  const reply = value as MessageReply | null;
  return (
    typeof reply === 'object' &&
    reply !== null &&
    typeof reply.status === 'number' &&
    typeof reply.contentType === 'string' &&
    typeof reply.body === 'string'
  );
}

async function viaMessage(
  handler: MessageHandler,
  path: string,
  headers: Record<string, string>,
  body: string,
): Promise<BridgeAnswer> {
  const reply = await handler.postMessage({ path, headers, body });
  if (!isReply(reply)) throw new Error('the shell answered something that is not a bridge answer');
  const bytes = reply.contentType.startsWith('application/octet-stream')
    ? textToBytes(reply.body)
    : new TextEncoder().encode(reply.body);
  return { status: reply.status, contentType: reply.contentType, body: bytes };
}

/**
 * Calls a shell command. Resolves with the decoded JSON answer, or with the raw
 * bytes for commands that answer bytes. Rejects with the error text itself (a
 * string, not an Error), which is what the shell's callers expect to show.
 */
export async function invoke<T = unknown>(
  cmd: string,
  args: InvokeArgs = {},
  options: InvokeOptions = {},
): Promise<T> {
  const headers: Record<string, string> = { ...options.headers };
  const token = bridgeToken();
  if (token) headers['X-Bridge-Token'] = token;
  const path = `/ipc/${encodeURIComponent(cmd)}`;
  const handler = cmd === BYTES_ANSWER_COMMAND ? undefined : messageHandler();
  let answer: BridgeAnswer;
  try {
    if (isRawBody(args)) {
      headers['Content-Type'] = 'application/octet-stream';
      answer = await viaFetch(path, headers, args instanceof Uint8Array ? new Uint8Array(args) : args);
    } else {
      headers['Content-Type'] = 'application/json';
      const text = serializeArgs(args);
      answer = handler ? await viaMessage(handler, path, headers, text) : await viaFetch(path, headers, text);
    }
  } catch (error) {
    throw `bridge call ${cmd} failed: ${describe(error)}`;
  }
  return decodeAnswer<T>(cmd, answer);
}
