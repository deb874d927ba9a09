import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./invoke', () => ({ invoke: vi.fn() }));

import { fetch as shellFetch } from './http';
import { invoke } from './invoke';

type Call = [string, Record<string, unknown>];

/**
 * A small stand-in for the shell's HTTP service: one request (rid 1) whose
 * answer is `status` and whose body (rid 2) is served as the given chunks.
 */
function fakeHttpService(opts: {
  status?: number;
  chunks?: number[][];
  failReadAt?: number;
  holdSend?: Promise<void>;
}) {
  const calls: Call[] = [];
  let reads = 0;
  vi.mocked(invoke).mockImplementation(async (cmd: string, args?: unknown) => {
    calls.push([cmd, args as Record<string, unknown>]);
    switch (cmd) {
      case 'plugin:http|fetch':
        return 1;
      case 'plugin:http|fetch_send':
        await opts.holdSend;
        return {
          status: opts.status ?? 200,
          statusText: 'Fine',
          url: 'http://localhost:9/final',
          headers: [
            ['content-type', 'text/plain'],
            ['x-extra', 'yes'],
          ],
          rid: 2,
        };
      case 'plugin:http|fetch_read_body': {
        const index = reads++;
        if (index === opts.failReadAt) throw 'connection reset';
        const chunks = opts.chunks ?? [];
        if (index < chunks.length) return new Uint8Array([...chunks[index], 0]);
        if (index === chunks.length) return new Uint8Array([1]);
        throw 'The resource id 2 is invalid.';
      }
      default:
        return null;
    }
  });
  return calls;
}

const names = (calls: Call[]) => calls.map(([cmd]) => cmd.replace('plugin:http|', ''));

beforeEach(() => {
  vi.mocked(invoke).mockReset();
});

describe('shell fetch', () => {
  it('sends method, address, headers as pairs and the body as bytes', async () => {
    const calls = fakeHttpService({ chunks: [] });
    await shellFetch('http://localhost:9/up', {
      method: 'POST',
      headers: { 'X-Thing': 'a' },
      body: new Uint8Array([1, 2, 3]),
      maxRedirections: 0,
    });
    const config = calls[0][1].clientConfig as Record<string, unknown>;
    expect(config).toMatchObject({
      method: 'POST',
      url: 'http://localhost:9/up',
      data: [1, 2, 3],
      maxRedirections: 0,
    });
    expect(config.headers).toContainEqual(['x-thing', 'a']);
  });

  it('sends null data for a request without a body', async () => {
    const calls = fakeHttpService({ chunks: [] });
    await shellFetch('http://localhost:9/get');
    expect((calls[0][1].clientConfig as Record<string, unknown>).data).toBeNull();
  });

  it('streams a body of two chunks in three reads and builds a real Response', async () => {
    const calls = fakeHttpService({
      chunks: [
        [104, 101],
        [108, 108, 111],
      ],
    });
    const response = await shellFetch('http://localhost:9/x');
    expect(response).toBeInstanceOf(Response);
    expect(response.status).toBe(200);
    expect(response.statusText).toBe('Fine');
    expect(response.url).toBe('http://localhost:9/final');
    expect(response.headers.get('x-extra')).toBe('yes');
    expect(await response.text()).toBe('hello');
    expect(names(calls)).toEqual([
      'fetch',
      'fetch_send',
      'fetch_read_body',
      'fetch_read_body',
      'fetch_read_body',
    ]);
    expect(calls[2][1]).toEqual({ rid: 2 });
  });

  it.each([101, 103, 204, 205, 304])('gives status %i no body stream and reads nothing', async (status) => {
    const calls = fakeHttpService({ status, chunks: [[1]] });
    const response = await shellFetch('http://localhost:9/x');
    expect(response.status).toBe(status);
    expect(response.body).toBeNull();
    expect(names(calls)).not.toContain('fetch_read_body');
  });

  it('errors the stream when a read fails and cancels the body', async () => {
    const calls = fakeHttpService({ chunks: [[65], [66]], failReadAt: 1 });
    const response = await shellFetch('http://localhost:9/x');
    await expect(response.text()).rejects.toBe('connection reset');
    await vi.waitFor(() => expect(names(calls)).toContain('fetch_cancel_body'));
    expect(calls.find(([cmd]) => cmd.endsWith('fetch_cancel_body'))?.[1]).toEqual({ rid: 2 });
  });

  it('rejects an aborted request before anything is sent', async () => {
    const calls = fakeHttpService({});
    const controller = new AbortController();
    controller.abort();
    await expect(shellFetch('http://localhost:9/x', { signal: controller.signal })).rejects.toThrow(
      'Request cancelled',
    );
    expect(calls).toEqual([]);
  });

  it('cancels the request when aborted while it is being sent', async () => {
    let release!: () => void;
    const calls = fakeHttpService({ holdSend: new Promise<void>((r) => (release = r)) });
    const controller = new AbortController();
    const pending = shellFetch('http://localhost:9/x', { signal: controller.signal });
    await vi.waitFor(() => expect(names(calls)).toContain('fetch_send'));
    controller.abort();
    expect(calls.find(([cmd]) => cmd.endsWith('fetch_cancel'))?.[1]).toEqual({ rid: 1 });
    release();
    await pending.catch(() => undefined);
  });

  it('cancels the body when aborted while the body is read', async () => {
    const calls = fakeHttpService({ chunks: [[1], [2], [3]] });
    const controller = new AbortController();
    const response = await shellFetch('http://localhost:9/x', { signal: controller.signal });
    const reader = response.body!.getReader();
    await reader.read();
    controller.abort();
    await expect(reader.read()).rejects.toThrow('Request cancelled');
    expect(names(calls)).toContain('fetch_cancel_body');
  });
});
