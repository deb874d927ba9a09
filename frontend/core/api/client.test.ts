// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClient } from './client';
import { API_BASE_URL, IMAGE_BASE_URL, IMAGE_BUCKET } from './config';
import { getImageUrl } from './images';

interface Sent {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: unknown;
}

type Reply = Response | (() => Response | Promise<Response>);

/** The merchant service lies outside the system: answer each path from a fixture. */
function service(routes: Record<string, Reply>) {
  const sent: Sent[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const path = url.slice(API_BASE_URL.length);
      const method = init.method ?? 'GET';
      const body = typeof init.body === 'string' ? JSON.parse(init.body) : init.body;
      sent.push({ method, path, headers: (init.headers ?? {}) as Record<string, string>, body });
      const reply = routes[`${method} ${path}`];
      if (!reply) return new Response('not here', { status: 404 });
      return typeof reply === 'function' ? reply() : reply.clone();
    }),
  );
  return sent;
}

// jsdom's File has no text(); its FileReader reads it.
const readText = (blob: Blob) =>
  new Promise<string>((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.readAsText(blob);
  });

const json = (value: unknown, status = 200) => new Response(JSON.stringify(value), { status });

let client: ApiClient;
beforeEach(() => {
  client = new ApiClient();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe('request', () => {
  it('sends the content type on every call and the bearer token when set', async () => {
    const sent = service({ 'GET /auth/me': json({ id: 'u' }), 'DELETE /orders/9': json({}) });
    client.setToken('tk');
    await client.getCurrentUser();
    await client.deleteOrder('9');
    expect(sent.map((s) => s.headers)).toEqual([
      { 'Content-Type': 'application/json', Authorization: 'Bearer tk' },
      { 'Content-Type': 'application/json', Authorization: 'Bearer tk' },
    ]);
  });

  it.each([
    ['a JSON msg field', json({ msg: '库存不足' }, 400), '库存不足'],
    ['message before error', json({ error: 'e', message: 'm' }, 422), 'm'],
    ['detail when alone', json({ detail: 'gone' }, 410), 'gone'],
    ['an empty JSON object: its text', json({}, 400), '{}'],
    ['an HTML page', new Response('<html>oops</html>', { status: 500 }), '请求失败 (500)'],
    ['an empty answer', new Response('', { status: 502 }), '请求失败 (502)'],
  ])('fails with %s', async (_name, reply, message) => {
    service({ 'GET /products': reply });
    await expect(client.getProducts()).rejects.toThrow(message);
  });

  it('logs method, path, status and the answer text of a failed request', async () => {
    service({ 'PUT /orders/1': new Response('{"msg":"no"}', { status: 409 }) });
    await client.updateOrder('1', { status: 'paid' }).catch(() => undefined);
    expect(console.error).toHaveBeenCalledWith('[API] PUT /orders/1 409:', '{"msg":"no"}');
  });

  it('forgets the token on 401, even for sign-in, and sends none afterwards', async () => {
    const sent = service({ 'POST /auth/login': json({ message: 'bad' }, 401), 'GET /orders': json([]) });
    client.setToken('old');
    await expect(client.login('a@b', 'pw')).rejects.toThrow('TOKEN_EXPIRED');
    expect(client.token).toBeNull();
    await client.getOrders();
    expect(sent[1].headers).not.toHaveProperty('Authorization');
  });

  it('gives an empty object for a successful empty answer', async () => {
    service({ 'DELETE /products/p': new Response(null, { status: 204 }) });
    await expect(client.deleteProduct('p')).resolves.toEqual({});
  });

  it('gives an empty object for a 204 that the engine hands over with an empty body stream', async () => {
    // Chromium does; a Response made with a body and that status would throw.
    const answer = new Response(new ReadableStream({ start: (c) => c.close() }), { status: 200 });
    Object.defineProperty(answer, 'status', { value: 204 });
    vi.stubGlobal('fetch', vi.fn().mockResolvedValue(answer));
    await expect(client.updateOrder('o1', { status: 'paid' })).resolves.toEqual({});
  });
});

/** A service that takes the request and never answers, until the client gives up. */
function silentService() {
  const signals: AbortSignal[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((_url: string, init: RequestInit = {}) => {
      signals.push(init.signal!);
      return new Promise<Response>((_resolve, reject) => {
        init.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      });
    }),
  );
  return signals;
}

/** An answer whose head arrives and whose body never ends, until the request is aborted (as fetch does). */
function endlessBody(signal: AbortSignal) {
  const body = new ReadableStream({
    start: (controller) =>
      signal.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError'))),
  });
  return new Response(body, { status: 200 });
}

describe('answers that never come and services that cannot be reached', () => {
  afterEach(() => {
    vi.useRealTimers();
    delete globalThis.__SORV_REQUEST_TIMEOUT_MS__;
  });

  const calls: [string, (c: ApiClient) => Promise<unknown>][] = [
    ['a JSON request', (c) => c.getProducts()],
    ['an upload', (c) => c.uploadImage(btoa('x'), 'a.jpg')],
  ];

  it.each(calls)('%s gives up after 30 s with the time-out text', async (_name, call) => {
    vi.useFakeTimers();
    const signals = silentService();
    const failed = expect(call(client)).rejects.toThrow('请求超时，请检查网络连接');
    await vi.advanceTimersByTimeAsync(29_999);
    expect(signals[0].aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
  });

  it.each(calls)('%s also gives up when the body of the answer never ends', async (_name, call) => {
    vi.useFakeTimers();
    vi.stubGlobal('fetch', vi.fn(async (_url: string, init: RequestInit) => endlessBody(init.signal!)));
    const failed = expect(call(client)).rejects.toThrow('请求超时，请检查网络连接');
    await vi.advanceTimersByTimeAsync(30_000);
    await failed;
  });

  it('takes a shorter time limit set for the running page', async () => {
    vi.useFakeTimers();
    globalThis.__SORV_REQUEST_TIMEOUT_MS__ = 50;
    silentService();
    const failed = expect(client.getOrders()).rejects.toThrow('请求超时，请检查网络连接');
    await vi.advanceTimersByTimeAsync(50);
    await failed;
  });

  it.each([0, -5, Number.NaN, Infinity])('ignores a time limit of %s', async (value) => {
    vi.useFakeTimers();
    globalThis.__SORV_REQUEST_TIMEOUT_MS__ = value;
    const signals = silentService();
    const failed = expect(client.getOrders()).rejects.toThrow('请求超时');
    await vi.advanceTimersByTimeAsync(29_000);
    expect(signals[0].aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1_000);
    await failed;
  });

  // A body whose pieces arrive at the given times (ms after the head), then ends, or stays open when `stall`.
  function pacedBody(signal: AbortSignal, pieces: [number, string][], stall = false) {
    const encoder = new TextEncoder();
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        signal.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError')));
        for (const [at, text] of pieces) setTimeout(() => controller.enqueue(encoder.encode(text)), at);
        if (!stall) setTimeout(() => controller.close(), pieces.at(-1)![0]);
      },
    });
    return new Response(body, { status: 200 });
  }

  it('reads an answer to its end while it keeps arriving, however long that takes', async () => {
    vi.useFakeTimers();
    const pieces: [number, string][] = ['[', '{"id":"a"}', ',', '{"id":"b"}', ']'].map((text, i) => [(i + 1) * 25_000, text]);
    vi.stubGlobal('fetch', vi.fn(async (_url: string, init: RequestInit) => pacedBody(init.signal!, pieces)));
    const orders = client.getOrders();
    await vi.advanceTimersByTimeAsync(125_000);
    expect((await orders).map((o) => o.id)).toEqual(['a', 'b']);
  });

  it('gives up one limit after the last piece of an answer that stops', async () => {
    vi.useFakeTimers();
    let signal!: AbortSignal;
    vi.stubGlobal('fetch', vi.fn(async (_url: string, init: RequestInit) => {
      signal = init.signal!;
      return pacedBody(signal, [[20_000, '['], [40_000, '{"id":"a"},']], true);
    }));
    const failed = expect(client.getOrders()).rejects.toThrow('请求超时，请检查网络连接');
    await vi.advanceTimersByTimeAsync(69_999);
    expect(signal.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
  });

  it.each([
    ['a JSON body', (c: ApiClient) => c.recognizeProductByImage('x'.repeat(3 * 32 * 1024))],
    ['an upload', (c: ApiClient) => c.uploadImage(btoa('x'.repeat(3 * 32 * 1024)), 'a.jpg')],
  ])('%s of about 96 KiB waits for its answer 3 s longer', async (_name, call) => {
    vi.useFakeTimers();
    const signals = silentService();
    const failed = expect(call(client)).rejects.toThrow('请求超时，请检查网络连接');
    await vi.advanceTimersByTimeAsync(32_900);
    expect(signals[0].aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    await failed;
  });

  it.each([
    ['Chromium', new TypeError('Failed to fetch')],
    ['WebKit', new TypeError('Load failed')],
    ['WebKitGTK', new TypeError('Could not connect to server')],
  ])('a connection refused (%s) fails with the connection text', async (_engine, error) => {
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(error));
    await expect(client.getCustomers()).rejects.toThrow('无法连接服务器，请检查网络连接');
    await expect(client.uploadImage(btoa('x'), 'a.jpg')).rejects.toThrow('无法连接服务器，请检查网络连接');
  });

  it('a connection that breaks inside the answer fails with the connection text', async () => {
    const broken = new Response(
      new ReadableStream({ start: (controller) => controller.error(new TypeError('network error')) }),
      { status: 200 },
    );
    vi.stubGlobal('fetch', vi.fn().mockResolvedValue(broken));
    await expect(client.getOrders()).rejects.toThrow('无法连接服务器，请检查网络连接');
  });

  it('a successful answer that is not JSON still fails with the parser\'s error', async () => {
    service({ 'GET /orders': new Response('<html>', { status: 200 }) });
    await expect(client.getOrders()).rejects.toThrow(SyntaxError);
  });

  it('the time limit ends with the answer: a later timer finds nothing to stop', async () => {
    vi.useFakeTimers();
    service({ 'GET /orders': json([]) });
    await expect(client.getOrders()).resolves.toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('a refused token', () => {
  it('tells the listeners once for all requests in flight with it', async () => {
    service({ 'GET /products': json({}, 401), 'GET /customers': json({}, 401), 'GET /orders': json({}, 401) });
    const heard = vi.fn();
    client.onTokenExpired(heard);
    client.setToken('tk');
    const pulls = [client.getProducts(), client.getCustomers(), client.getOrders()];
    for (const pull of pulls) await expect(pull).rejects.toThrow('TOKEN_EXPIRED');
    expect(heard).toHaveBeenCalledOnce();
  });

  it('keeps a token given meanwhile, and says nothing when no token was sent', async () => {
    let answer!: (r: Response) => void;
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((resolve) => (answer = resolve))));
    const heard = vi.fn();
    const stop = client.onTokenExpired(heard);
    client.setToken('old');
    const pending = client.getOrders();
    client.setToken('new');
    answer(json({}, 401));
    await expect(pending).rejects.toThrow('TOKEN_EXPIRED');
    expect(client.token).toBe('new');
    expect(heard).not.toHaveBeenCalled();

    client.clearToken();
    const unsigned = client.getOrders();
    answer(json({}, 401));
    await expect(unsigned).rejects.toThrow('TOKEN_EXPIRED');
    expect(heard).not.toHaveBeenCalled();
    stop();
  });
});

describe('sign-in operations', () => {
  it('trims the address and picks the access token', async () => {
    const sent = service({ 'POST /auth/login': json({ accessToken: 'A', token: 'T', refresh_token: 'R' }) });
    await expect(client.login('  me@shop.cn ', 'secret')).resolves.toMatchObject({
      token: 'A',
      refresh_token: 'R',
    });
    expect(sent[0].body).toEqual({ email: 'me@shop.cn', password: 'secret' });
  });

  it('leaves an empty shop name and phone out of the registration', async () => {
    const sent = service({ 'POST /auth/register': json({ token: 'T' }) });
    await expect(client.register('x@y', 'pw1234', '老李', '', '')).resolves.toMatchObject({ token: 'T' });
    expect(sent[0].body).toEqual({ email: 'x@y', password: 'pw1234', displayName: '老李' });
  });

  it('swallows every failure of sign-out', async () => {
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('offline')));
    await expect(client.logout()).resolves.toBeUndefined();
  });
});

describe('lists and orders', () => {
  it.each([
    ['a bare list', [{ id: 'a' }]],
    ['a wrapped list', { products: [{ id: 'a' }] }],
  ])('reads products from %s', async (_name, answer) => {
    service({ 'GET /products': json(answer) });
    expect((await client.getProducts()).map((p) => p.id)).toEqual(['a']);
  });

  it('gives an empty list when the wrapper key is missing', async () => {
    service({ 'GET /customers': json({ total: 0 }) });
    await expect(client.getCustomers()).resolves.toEqual([]);
  });

  it('reads stock records under either wrapper key, without a query by default', async () => {
    const sent = service({
      'GET /stock-records': json({ stockRecords: [{ id: 'r' }] }),
      'GET /stock-records?shopId=s1': json({ records: [{ id: 'q' }] }),
    });
    expect((await client.getStockRecords()).map((r) => r.id)).toEqual(['r']);
    expect((await client.getStockRecords('s1')).map((r) => r.id)).toEqual(['q']);
    expect(sent.map((s) => s.path)).toEqual(['/stock-records', '/stock-records?shopId=s1']);
  });

  it('normalises an order with its items, else its orderItems', async () => {
    service({
      'GET /orders/1': json({ id: '1', items: [{ id: 'i', quantity: 2, unitPrice: 3 }] }),
      'GET /orders/2': json({ id: '2', orderItems: [{ id: 'j' }] }),
      'GET /orders/3': json({ id: '3' }),
    });
    expect((await client.getOrder('1')).items).toMatchObject([{ id: 'i', subtotal: 6 }]);
    expect((await client.getOrder('2')).items?.map((i) => i.id)).toEqual(['j']);
    expect((await client.getOrder('3')).items).toEqual([]);
  });

  it('sends feedback with the default category and the platform', async () => {
    const sent = service({ 'POST /feedback': json({ ok: true }) });
    await client.submitFeedback('slow', undefined);
    expect(sent[0].body).toEqual({ category: 'suggestion', content: 'slow', platform: 'Linux' });
  });
});

describe('shop lookup', () => {
  it('is shared by concurrent callers and made once', async () => {
    const sent = service({
      'GET /shops/my': json({ id: 's1', name: 'Farm' }),
      'GET /shops/s1/members': json({ members: [{ id: 'm', role: 'admin' }] }),
    });
    const [info, id, staff] = await Promise.all([
      client.getShopInfo(),
      client.ensureShopId(),
      client.getStaff(),
    ]);
    expect(info.name).toBe('Farm');
    expect(id).toBe('s1');
    expect(staff).toMatchObject([{ id: 'm', role: 'admin' }]);
    expect(sent.filter((s) => s.path === '/shops/my')).toHaveLength(1);
  });

  it('is forgotten after a failure, so the next call asks again', async () => {
    let calls = 0;
    service({
      'GET /shops/my': () => (++calls === 1 ? json({ error: 'down' }, 503) : json({ shopId: 's2' })),
    });
    await expect(client.getMyShop()).rejects.toThrow('down');
    await expect(client.ensureShopId()).resolves.toBe('s2');
    expect(calls).toBe(2);
  });

  it('asks again after a shop update but keeps the shop id', async () => {
    const sent = service({ 'GET /shops/my': json({ id: 's1' }), 'PUT /shops/s1': json({}) });
    await client.getShopInfo();
    await client.updateShopInfo({ name: 'New', city: 'C' });
    await client.getShopInfo();
    expect(sent.map((s) => `${s.method} ${s.path}`)).toEqual([
      'GET /shops/my',
      'PUT /shops/s1',
      'GET /shops/my',
    ]);
    expect(sent[1].body).toEqual({ name: 'New', city: 'C' });
    expect(client._shopId).toBe('s1');
  });

  it('does not keep the shop of a user who signed out during the lookup', async () => {
    let answer!: (response: Response) => void;
    service({ 'GET /shops/my': () => new Promise<Response>((resolve) => (answer = resolve)) });
    const lookup = client.getMyShop();
    await vi.waitFor(() => expect(answer).toBeDefined());
    client.clearToken();
    answer(json({ id: 'old-shop' }));
    await lookup;
    expect(client._shopId).toBeNull();
  });

  it('is dropped with the token', async () => {
    service({ 'GET /shops/my': json({ id: 's1' }) });
    await client.ensureShopId();
    client.clearToken();
    expect([client.token, client._shopId, client._shopPromise]).toEqual([null, null, null]);
  });
});

describe('product bodies', () => {
  it('leaves the empty optional keys out on create and uses the signed-in shop', async () => {
    const sent = service({ 'GET /shops/my': json({ id: 's9' }), 'POST /products': json({ id: 'new' }) });
    await client.createProduct({ name: '尿素', price: 80 });
    const body = sent[1].body as Record<string, unknown>;
    expect(Object.keys(body)).toEqual([
      'id',
      'name',
      'price',
      'unit',
      'category',
      'stock',
      'shopId',
      'updatedAt',
    ]);
    expect(body).toMatchObject({
      name: '尿素',
      price: 80,
      unit: 'kg',
      category: 'OTHER',
      stock: 0,
      shopId: 's9',
    });
    expect(body.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(typeof body.updatedAt).toBe('number');
  });

  it('falls back to the input shop when the lookup fails', async () => {
    const sent = service({ 'GET /shops/my': json({}, 500), 'POST /products': json({ id: 'p' }) });
    await client.createProduct({ id: 'p', name: 'x', shop_id: 'mine', barcode: '690', cost_price: 0 });
    expect(sent[1].body).toMatchObject({ id: 'p', shopId: 'mine', productCode: '690', costPrice: 0 });
  });

  it('sends every key but a missing name on update', async () => {
    const sent = service({ 'PUT /products/p1': json({ id: 'p1' }) });
    await client.updateProduct('p1', { stock: 4 });
    expect(sent[0].body).toEqual({
      id: 'p1',
      description: null,
      price: 0,
      unit: 'kg',
      category: 'OTHER',
      stock: 4,
      imageUrl: null,
      specification: null,
      costPrice: null,
      shopId: null,
    });
  });

  it.each([
    ['a barcode, brand and threshold of the edit form are sent', { barcode: '6901', brand: '绿丰', stock_alert: 0 },
      { productCode: '6901', brand: '绿丰', stockAlert: 0 }],
    ['without them none of their keys goes out', { barcode: null, brand: null, stock_alert: null }, {}],
  ])('update: %s', async (_case, fields, keys) => {
    const sent = service({ 'PUT /products/p1': json({ id: 'p1' }) });
    await client.updateProduct('p1', { name: '草甘膦', ...fields });
    const body = sent[0].body as Record<string, unknown>;
    expect(body).toMatchObject(keys);
    for (const key of ['productCode', 'brand', 'stockAlert']) {
      if (!(key in keys)) expect(body).not.toHaveProperty(key);
    }
  });
});

describe('uploads and image addresses', () => {
  const bucket = `${IMAGE_BASE_URL}/${IMAGE_BUCKET}/`;

  it.each([
    ['a bucket address: the rest of it', { url: `${bucket}products/a.jpg` }, 'products/a.jpg'],
    ['an address elsewhere: unchanged', { url: 'https://cdn.example/a.jpg' }, 'https://cdn.example/a.jpg'],
    ['no address: empty', {}, ''],
  ])('cuts %s', async (_name, answer, key) => {
    const sent = service({ 'POST /upload/product/p1': json(answer) });
    client.setToken('tk');
    const file = new File([new Uint8Array([1])], 'photo.png', { type: 'image/png' });
    await expect(client.uploadProductImage('p1', file)).resolves.toBe(key);
    expect(sent[0].headers).toEqual({ Authorization: 'Bearer tk' });
    const part = (sent[0].body as FormData).get('file') as File;
    expect([part.name, part.type]).toEqual(['photo.png', 'image/png']);
  });

  it('sends Base64 data as a JPEG file and answers address and key', async () => {
    const sent = service({ 'POST /upload/image': json({ url: `${bucket}fb/1.jpg` }) });
    await expect(client.uploadImage(btoa('abc'), 'feedback_1_0.jpg')).resolves.toEqual({
      url: `${bucket}fb/1.jpg`,
      path: 'fb/1.jpg',
    });
    const part = (sent[0].body as FormData).get('file') as File;
    expect([part.name, part.type, await readText(part)]).toEqual(['feedback_1_0.jpg', 'image/jpeg', 'abc']);
  });

  it.each([
    ['its error field', json({ error: '文件过大' }, 413), '文件过大'],
    ['the status when not JSON', new Response('<html/>', { status: 500 }), '上传失败 (500)'],
    ['the status on 401, keeping the token', json({}, 401), '上传失败 (401)'],
  ])('fails with %s', async (_name, reply, message) => {
    service({ 'POST /upload/image': reply });
    client.setToken('tk');
    await expect(client.uploadImage(btoa('x'), 'a.jpg')).rejects.toThrow(message);
    expect(client.token).toBe('tk');
  });

  it('fails on undecodable Base64 before sending anything', async () => {
    const sent = service({});
    await expect(client.uploadImage('%%%', 'a.jpg')).rejects.toThrow();
    expect(sent).toEqual([]);
  });

  it.each([
    [undefined, ''],
    ['', ''],
    ['http://x/y.png', 'http://x/y.png'],
    ['p/a.jpg', `${bucket}p/a.jpg`],
  ])('getImageUrl(%j) is %j', (key, address) => {
    expect(getImageUrl(key)).toBe(address);
  });
});
