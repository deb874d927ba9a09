// The one road from the page to the shell. Both the window's custom scheme and
// the development server answer POST /ipc/<command> on the page's own origin,
// so the same code runs in either place.

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  /** Call options; the shell reads them as request headers. */
  headers?: Record<string, string>;
}

const TOKEN_META = 'meta[name="sorv-bridge-token"]';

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

async function readFailure(cmd: string, response: Response): Promise<string> {
  const text = await response.text().catch(() => '');
  if (response.status === 400) {
    // The shell's error is a JSON text; hand the text itself to the caller.
    try {
      const value: unknown = JSON.parse(text);
      return typeof value === 'string' ? value : JSON.stringify(value);
    } catch {
      return text;
    }
  }
  return `bridge call ${cmd} failed with status ${response.status}${text ? `: ${text}` : ''}`;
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
  let body: BodyInit;
  if (isRawBody(args)) {
    headers['Content-Type'] = 'application/octet-stream';
    body = args instanceof Uint8Array ? new Uint8Array(args) : args;
  } else {
    headers['Content-Type'] = 'application/json';
    body = serializeArgs(args);
  }

  let response: Response;
  try {
    response = await fetch(`/ipc/${encodeURIComponent(cmd)}`, { method: 'POST', headers, body });
  } catch (error) {
    throw `bridge call ${cmd} failed: ${describe(error)}`;
  }
  if (response.status !== 200) throw await readFailure(cmd, response);

  const type = response.headers.get('Content-Type') ?? '';
  if (type.startsWith('application/octet-stream')) {
    return new Uint8Array(await response.arrayBuffer()) as T;
  }
  const text = await response.text();
  try {
    return (text === '' ? null : JSON.parse(text)) as T;
  } catch {
    throw `bridge call ${cmd} answered text that is not JSON`;
  }
}
