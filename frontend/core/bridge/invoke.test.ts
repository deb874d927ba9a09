// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, serializeArgs } from './invoke';

interface SentCall {
  url: string;
  headers: Record<string, string>;
  body: unknown;
}

function answerWith(response: Response | Error) {
  const calls: SentCall[] = [];
  const fake = vi.fn(async (url: string, init: RequestInit) => {
    calls.push({ url, headers: init.headers as Record<string, string>, body: init.body });
    if (response instanceof Error) throw response;
    return response;
  });
  vi.stubGlobal('fetch', fake);
  return calls;
}

const json = (value: unknown, status = 200) =>
  new Response(JSON.stringify(value), { status, headers: { 'Content-Type': 'application/json' } });

afterEach(() => {
  vi.unstubAllGlobals();
  document.head.innerHTML = '';
});

describe('serializeArgs', () => {
  it.each([
    [
      'drops undefined keys at any depth',
      { a: 1, b: undefined, c: { d: undefined, e: 'x' } },
      '{"a":1,"c":{"e":"x"}}',
    ],
    ['keeps null', { a: null }, '{"a":null}'],
    ['sends byte arrays as arrays of numbers', { data: new Uint8Array([0, 7, 255]) }, '{"data":[0,7,255]}'],
    ['sends an ArrayBuffer as numbers', { data: new Uint8Array([1, 2]).buffer }, '{"data":[1,2]}'],
    ['sends maps as objects', { m: new Map([['k', 1]]) }, '{"m":{"k":1}}'],
  ])('%s', (_name, args, expected) => {
    expect(serializeArgs(args as Record<string, unknown>)).toBe(expected);
  });
});

describe('invoke', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
  });

  it('posts JSON to /ipc/ and the encoded command name on the page origin', async () => {
    const calls = answerWith(json([1, 5]));
    await expect(invoke('plugin:sql|execute', { db: 'sqlite:sorv.db', skip: undefined })).resolves.toEqual([
      1, 5,
    ]);
    expect(calls[0].url).toBe('/ipc/plugin%3Asql%7Cexecute');
    expect(calls[0].headers['Content-Type']).toBe('application/json');
    expect(calls[0].body).toBe('{"db":"sqlite:sorv.db"}');
  });

  it('sends the bridge token from the page and the call options as headers', async () => {
    document.head.innerHTML = '<meta name="sorv-bridge-token" content="tok123">';
    const calls = answerWith(json(null));
    await invoke('plugin:fs|write_file', new Uint8Array([9, 8]), {
      headers: { path: 'a%20b', options: '{}' },
    });
    expect(calls[0].headers).toMatchObject({
      'X-Bridge-Token': 'tok123',
      'Content-Type': 'application/octet-stream',
      path: 'a%20b',
      options: '{}',
    });
    expect(Array.from(calls[0].body as Uint8Array)).toEqual([9, 8]);
  });

  it('sends no token header when the page carries none', async () => {
    const calls = answerWith(json(null));
    await invoke('plugin:store|save', { rid: 1 });
    expect(calls[0].headers).not.toHaveProperty('X-Bridge-Token');
  });

  it('gives raw bytes for an octet-stream answer', async () => {
    answerWith(
      new Response(new Uint8Array([104, 105, 0]), {
        headers: { 'Content-Type': 'application/octet-stream' },
      }),
    );
    const bytes = await invoke<Uint8Array>('plugin:http|fetch_read_body', { rid: 3 });
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(Array.from(bytes)).toEqual([104, 105, 0]);
  });

  it('rejects a 400 answer with the error text itself, not an Error', async () => {
    answerWith(json('Command foo not found', 400));
    const rejection = await invoke('foo').catch((e: unknown) => e);
    expect(rejection).toBe('Command foo not found');
  });

  it.each([
    ['a refused token', () => new Response('forbidden', { status: 403 }), /403/],
    ['a broken connection', () => new TypeError('Failed to fetch'), /Failed to fetch/],
    ['a 400 answer that is not JSON', () => new Response('bad input', { status: 400 }), /^bad input$/],
  ])('rejects %s with a text', async (_name, make, pattern) => {
    answerWith(make());
    const rejection = await invoke('plugin:sql|load', { db: 'sqlite:x.db' }).catch((e: unknown) => e);
    expect(typeof rejection).toBe('string');
    expect(rejection).toMatch(pattern);
  });
});
