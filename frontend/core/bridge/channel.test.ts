// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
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

// The shell's own script of the bridge's world, run on a document of its own
// with a message handler that answers as the shell's does.
const bridgeWorld = readFileSync(resolve(__dirname, '../../../src/lib/platform/gtk/bridge_world.js'), 'utf8');

function shellWorld(answer: (message: string) => Promise<string>) {
  const doc = document.implementation.createHTMLDocument('page');
  const posted: string[] = [];
  const replies: string[] = [];
  const dispatch = doc.dispatchEvent.bind(doc);
  doc.dispatchEvent = (event: Event) => {
    if (event.type.startsWith('sorv-bridge-reply')) replies.push(event.type);
    return dispatch(event);
  };
  const handler = {
    postMessage: (message: string) => {
      posted.push(message);
      return answer(message);
    },
  };
  new Function('window', 'document', bridgeWorld)({ webkit: { messageHandlers: { sorvBridge: handler } } }, doc);
  return { doc, posted, replies };
}

const idOf = (message: string) => message.slice(0, message.indexOf('\n'));

describe('windowChannel', () => {
  it('hands calls to the shell script, which sends each reply to its caller alone', async () => {
    const world = shellWorld(async (message) => `${idOf(message)}\n200\n${JSON.stringify(message.split('\n')[1])}`);
    const first = windowChannel(world.doc);
    const second = windowChannel(world.doc);
    const answers = await Promise.all([
      first.call('/ipc/plugin%3Apath%7Cjoin', '{"paths":["a","b"]}'),
      second.call('/ipc/plugin%3Asql%7Cselect', '{}'),
      first.call('/ipc/plugin%3Astore%7Cget', '{}'),
    ]);
    expect(answers).toEqual([
      { status: 200, text: '"/ipc/plugin%3Apath%7Cjoin"' },
      { status: 200, text: '"/ipc/plugin%3Asql%7Cselect"' },
      { status: 200, text: '"/ipc/plugin%3Astore%7Cget"' },
    ]);
    expect(world.posted[0]).toMatch(/^[^\n]+\n\/ipc\/plugin%3Apath%7Cjoin\n\{"paths":\["a","b"\]\}$/);
    const callerOf = (message: string) => idOf(message).split('.')[0];
    expect(callerOf(world.posted[0])).toBe(callerOf(world.posted[2]));
    expect(callerOf(world.posted[0])).not.toBe(callerOf(world.posted[1]));
    expect(world.replies).toEqual(world.posted.map((message) => `sorv-bridge-reply:${callerOf(message)}`));
  });

  it('settles a call whose message the shell refused with status 500 and the refusal', async () => {
    const world = shellWorld(async () => {
      throw new Error('not a bridge call');
    });
    await expect(windowChannel(world.doc).call('/ipc/x', '{}')).resolves.toEqual({
      status: 500,
      text: '"Error: not a bridge call"',
    });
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
