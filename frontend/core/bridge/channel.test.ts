// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NOT_SENT, PendingCalls, windowChannel } from './channel';
import { invoke, resetChannel } from './invoke';

describe('PendingCalls', () => {
  it('settles each call by its own id and drops replies for no call', async () => {
    const pending = new PendingCalls();
    const a = pending.open('/ipc/a', '{}');
    const b = pending.open('/ipc/b', '{"x":1}');
    const idOf = (message: string) => message.slice(0, message.indexOf('\n'));
    expect(a.message).toBe(`${idOf(a.message)}\n/ipc/a\n{}`);
    expect(idOf(a.message)).not.toBe(idOf(b.message));
    expect(idOf(new PendingCalls().open('/ipc/a', '{}').message)).not.toBe(idOf(a.message));

    pending.settle(`${idOf(b.message)}\n400\n"no"`);
    pending.settle('unknown\n200\n1');
    pending.settle('garbage');
    pending.settle(`${idOf(a.message)}\n200\n{"rows":"a\\nb"}`);
    await expect(b.reply).resolves.toEqual({ status: 400, text: '"no"' });
    await expect(a.reply).resolves.toEqual({ status: 200, text: '{"rows":"a\\nb"}' });
    expect(pending.size).toBe(0);
  });
});

describe('windowChannel', () => {
  it('hands calls to the shell script that takes them and settles them from its reply events', async () => {
    const taken: string[] = [];
    const shellScript = (event: Event) => {
      const text = (event as CustomEvent<string>).detail;
      taken.push(text);
      event.preventDefault();
      const id = text.slice(0, text.indexOf('\n'));
      setTimeout(() => document.dispatchEvent(new CustomEvent('sorv-bridge-reply', { detail: `${id}\n200\n"a/b"` })));
    };
    document.addEventListener('sorv-bridge-call', shellScript);
    try {
      const channel = windowChannel(document);
      await expect(channel.call('/ipc/plugin%3Apath%7Cjoin', '{"paths":["a","b"]}')).resolves.toEqual({
        status: 200,
        text: '"a/b"',
      });
      expect(taken[0]).toMatch(/^[^\n]+\n\/ipc\/plugin%3Apath%7Cjoin\n\{"paths":\["a","b"\]\}$/);
    } finally {
      document.removeEventListener('sorv-bridge-call', shellScript);
    }
  });

  it('gives no promise when nothing takes the call, so it goes by POST', () => {
    expect(windowChannel(document).call('/ipc/x', '{}')).toBeNull();
  });
});

// A WebSocket that answers every call with the reply `answer` makes of it.
class FakeSocket {
  static OPEN = 1;
  static made: FakeSocket[] = [];
  static answer: ((path: string, body: string) => string) | null = (path) => `200\n${JSON.stringify(path)}`;
  readyState = 0;
  sent: string[] = [];
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: string }) => void) | null = null;
  onclose: (() => void) | null = null;
  constructor(
    readonly url: string,
    readonly protocols: string[],
  ) {
    FakeSocket.made.push(this);
    setTimeout(() => {
      if (!FakeSocket.answer) return this.onclose?.();
      this.readyState = 1;
      this.onopen?.();
    });
  }
  send(message: string) {
    this.sent.push(message);
    const [id, path, ...body] = message.split('\n');
    setTimeout(() => this.onmessage?.({ data: `${id}\n${FakeSocket.answer!(path, body.join('\n'))}` }));
  }
}

describe('invoke in development mode', () => {
  const posts: string[] = [];
  beforeEach(() => {
    resetChannel();
    FakeSocket.made = [];
    FakeSocket.answer = (path) => `200\n${JSON.stringify(path)}`;
    posts.length = 0;
    document.head.innerHTML = '<meta name="sorv-bridge-token" content="tok123">';
    vi.stubGlobal('WebSocket', FakeSocket);
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string) => {
        posts.push(url);
        return new Response('"by post"', { headers: { 'Content-Type': 'application/json' } });
      }),
    );
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    resetChannel();
    document.head.innerHTML = '';
  });

  it('sends JSON calls over one socket offering the token, and bytes by POST', async () => {
    const answers = await Promise.all([
      invoke('plugin:sql|select', { db: 'sqlite:sorv.db', query: 'SELECT 1', values: [] }),
      invoke('plugin:path|join', { paths: ['a'] }),
      invoke('plugin:fs|write_file', new Uint8Array([1]), { headers: { path: 'x' } }),
      invoke('plugin:http|fetch_read_body', { rid: 2 }),
    ]);
    expect(answers).toEqual(['/ipc/plugin%3Asql%7Cselect', '/ipc/plugin%3Apath%7Cjoin', 'by post', 'by post']);
    expect(FakeSocket.made).toHaveLength(1);
    expect(FakeSocket.made[0].url).toBe(`ws://${location.host}/ipc-socket`);
    expect(FakeSocket.made[0].protocols).toEqual(['sorv-bridge', 'sorv-token.tok123']);
    expect(FakeSocket.made[0].sent[0]).toMatch(/\n\{"db":"sqlite:sorv.db","query":"SELECT 1","values":\[\]\}$/);
    expect(posts).toEqual(['/ipc/plugin%3Afs%7Cwrite_file', '/ipc/plugin%3Ahttp%7Cfetch_read_body']);
  });

  it('rejects with the error text of a failed call', async () => {
    FakeSocket.answer = () => '400\n"Command foo not found"';
    await expect(invoke('foo').catch((e: unknown) => e)).resolves.toBe('Command foo not found');
  });

  it('sends by POST when the socket cannot be opened', async () => {
    FakeSocket.answer = null;
    await expect(invoke('plugin:path|join', { paths: ['a'] })).resolves.toBe('by post');
    await expect(invoke('plugin:path|join', { paths: ['b'] })).resolves.toBe('by post');
    expect(posts).toHaveLength(2);
    expect(FakeSocket.made).toHaveLength(1);
    expect(NOT_SENT).toBeLessThan(0);
  });
});
