// Bridge calls over a message channel: the window's script message handler,
// reached through events on the page's document, or the development server's
// WebSocket. A channel carries calls with JSON on both sides; many may be in
// flight at once, each answered by its id. The wire form is the shell's:
// "<id>\n/ipc/<command>\n<JSON body>", answered "<id>\n<status>\n<JSON text>".

/** A reply as a channel delivers it: the status and the answer's JSON text. */
export interface ChannelReply {
  status: number;
  text: string;
}

export interface Channel {
  /** Null when the channel could not take the call (it is then sent by POST). */
  call(path: string, body: string): Promise<ChannelReply> | null;
}

/** Ids, pending calls and the reading of replies, shared by both channels. */
export class PendingCalls {
  /**
   * This client's own part of its calls' ids ("<caller>.<number>"); in the
   * window the shell's script sends each reply to the caller it names alone.
   */
  readonly caller = Math.random().toString(36).slice(2, 10);
  private nextId = 1;
  private readonly waiting = new Map<string, (reply: ChannelReply) => void>();

  /** The message for a call, and the promise of its reply. */
  open(path: string, body: string): { message: string; reply: Promise<ChannelReply> } {
    const id = `${this.caller}.${this.nextId++}`;
    const reply = new Promise<ChannelReply>((resolve) => this.waiting.set(id, resolve));
    return { message: `${id}\n${path}\n${body}`, reply };
  }

  /** Settles the call a reply names; replies that name no waiting call are dropped. */
  settle(message: string): void {
    const first = message.indexOf('\n');
    const second = message.indexOf('\n', first + 1);
    if (first < 0 || second < 0) return;
    const id = message.slice(0, first);
    const resolve = this.waiting.get(id);
    if (!resolve) return;
    this.waiting.delete(id);
    resolve({ status: Number(message.slice(first + 1, second)), text: message.slice(second + 1) });
  }

  /** Settles every waiting call with the same reply (the channel went away). */
  settleAll(reply: ChannelReply): void {
    const all = [...this.waiting.values()];
    this.waiting.clear();
    for (const resolve of all) resolve(reply);
  }

  get size(): number {
    return this.waiting.size;
  }
}

/**
 * The window's channel. The shell's script takes a call event by cancelling
 * it, so a page without that script (or a frame) falls back to POST at once;
 * it answers with an event that names this client, which no other client
 * hears.
 */
export function windowChannel(doc: Document): Channel {
  const pending = new PendingCalls();
  doc.addEventListener(`sorv-bridge-reply:${pending.caller}`, (event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail === 'string') pending.settle(detail);
  });
  return {
    call(path, body) {
      const { message, reply } = pending.open(path, body);
      const taken = !doc.dispatchEvent(new CustomEvent('sorv-bridge-call', { detail: message, cancelable: true }));
      if (taken) return reply;
      pending.settle(`${message.slice(0, message.indexOf('\n'))}\n0\n`);  // forget it
      return null;
    },
  };
}

/** A reply status that says the call never left the page: send it by POST instead. */
export const NOT_SENT = -1;

/**
 * Development mode's channel: one WebSocket to the development server, the
 * page's token offered at the upgrade. Calls made while it connects wait for
 * it; when it cannot be opened at all they go by POST, and so do later calls.
 */
export function socketChannel(url: string, token: string): Channel {
  const pending = new PendingCalls();
  let socket: WebSocket | null = null;
  let unavailable = false;
  let queued: string[] = [];

  const connect = (): WebSocket => {
    const ws = new WebSocket(url, ['sorv-bridge', `sorv-token.${token}`]);
    let opened = false;
    ws.onopen = () => {
      opened = true;
      for (const message of queued) ws.send(message);
      queued = [];
    };
    ws.onmessage = (event) => {
      if (typeof event.data === 'string') pending.settle(event.data);
    };
    ws.onclose = () => {
      if (socket === ws) socket = null;
      if (!opened) unavailable = true;
      queued = [];
      pending.settleAll({ status: opened ? 0 : NOT_SENT, text: '' });
    };
    return ws;
  };

  return {
    call(path, body) {
      if (unavailable) return null;
      socket ??= connect();
      const { message, reply } = pending.open(path, body);
      if (socket.readyState === WebSocket.OPEN) socket.send(message);
      else queued.push(message);
      return reply;
    },
  };
}
