// The one road from the page to the shell, whichever transport carries it.
// Calls with JSON on both sides go over a message channel: in the window the
// shell's script message handler, in development mode one WebSocket to the
// development server. Calls that send raw bytes, and the one command that
// answers them, go as POST /ipc/<command> on the page's own origin, which the
// window's scheme and the development server both answer; so does every call
// when no channel is there.

import { type Channel, type ChannelReply, NOT_SENT, socketChannel, windowChannel } from './channel';

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  /** Call options; the shell reads them as request headers. */
  headers?: Record<string, string>;
}

const TOKEN_META = 'meta[name="sorv-bridge-token"]';

/** Commands whose answer is raw bytes, which no channel carries. */
const BYTES_ANSWER_COMMANDS = new Set(['plugin:http|fetch_read_body']);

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

function ownBytes(bytes: Uint8Array): Uint8Array<ArrayBuffer> {
  return bytes.buffer instanceof ArrayBuffer ? (bytes as Uint8Array<ArrayBuffer>) : new Uint8Array(bytes);
}

function describe(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

let chosen: { channel: Channel | null } | undefined;

/** The page's channel, chosen once by where the page runs. */
function channel(): Channel | null {
  if (chosen) return chosen.channel;
  let found: Channel | null = null;
  if (typeof document !== 'undefined' && typeof location !== 'undefined') {
    const token = bridgeToken();
    if (location.protocol === 'sorv:') found = windowChannel(document);
    else if (token && typeof WebSocket !== 'undefined' && location.protocol === 'http:')
      found = socketChannel(`ws://${location.host}/ipc-socket`, token);
  }
  chosen = { channel: found };
  return found;
}

/** Forgets the chosen channel (tests that change where the page runs). */
export function resetChannel(): void {
  chosen = undefined;
}

/** The text a failed call rejects with: the shell's error text itself. */
function failureText(cmd: string, status: number, text: string): string {
  if (status === 400) {
    // The shell's error is a JSON text; hand the text itself to the caller.
    try {
      const value: unknown = JSON.parse(text);
      return typeof value === 'string' ? value : JSON.stringify(value);
    } catch {
      return text;
    }
  }
  if (status === 0) return `bridge call ${cmd} failed: the connection to the shell closed`;
  return `bridge call ${cmd} failed with status ${status}${text ? `: ${text}` : ''}`;
}

function parseAnswer<T>(cmd: string, text: string): T {
  try {
    return (text === '' ? null : JSON.parse(text)) as T;
  } catch {
    throw `bridge call ${cmd} answered text that is not JSON`;
  }
}

async function viaPost<T>(cmd: string, args: InvokeArgs, options: InvokeOptions): Promise<T> {
  const headers: Record<string, string> = { ...options.headers };
  const token = bridgeToken();
  if (token) headers['X-Bridge-Token'] = token;
  let body: BodyInit;
  if (isRawBody(args)) {
    headers['Content-Type'] = 'application/octet-stream';
    // A view over a plain buffer is sent as it is: a megabyte copied for each
    // call would cost the page more than sending it. Only one over shared
    // memory, which a request body cannot be, is copied.
    body = args instanceof Uint8Array ? ownBytes(args) : args;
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
  if (response.status !== 200) {
    throw failureText(cmd, response.status, await response.text().catch(() => ''));
  }
  const type = response.headers.get('Content-Type') ?? '';
  if (type.startsWith('application/octet-stream')) {
    return new Uint8Array(await response.arrayBuffer()) as T;
  }
  return parseAnswer<T>(cmd, await response.text());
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
  const byChannel = !isRawBody(args) && !options.headers && !BYTES_ANSWER_COMMANDS.has(cmd);
  const road = byChannel ? channel() : null;
  if (road) {
    let pending: Promise<ChannelReply> | null;
    try {
      pending = road.call(`/ipc/${encodeURIComponent(cmd)}`, serializeArgs(args as Record<string, unknown>));
    } catch (error) {
      throw `bridge call ${cmd} failed: ${describe(error)}`;
    }
    const reply = pending ? await pending : null;
    if (reply && reply.status !== NOT_SENT) {
      if (reply.status !== 200) throw failureText(cmd, reply.status, reply.text);
      return parseAnswer<T>(cmd, reply.text);
    }
  }
  return viaPost<T>(cmd, args, options);
}
