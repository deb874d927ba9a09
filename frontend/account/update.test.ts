import { beforeEach, describe, expect, it, vi } from 'vitest';
import { compareVersions } from './version';

// The shell lies behind the bridge; these cases record what the update asks of it.
const bridge = vi.hoisted(() => ({
  calls: [] as { cmd: string; args: unknown; headers?: Record<string, string> }[],
  failures: new Map<string, string>(),
  served: new Map<string, Uint8Array>(),
}));
vi.mock('../core/bridge/invoke', () => ({
  invoke: vi.fn(async (cmd: string, args: unknown, options?: { headers?: Record<string, string> }) => {
    bridge.calls.push({ cmd, args, headers: options?.headers });
    const failure = bridge.failures.get(cmd);
    if (failure) throw failure;
    if (cmd === 'plugin:path|resolve_directory') return '/home/shop/Downloads';
    if (cmd === 'plugin:path|join') return (args as { paths: string[] }).paths.join('/');
    return null;
  }),
}));
vi.mock('../core/bridge/http', () => ({
  fetch: vi.fn(async (url: string) => {
    const body = bridge.served.get(url);
    return body ? new Response(body as BodyInit, { status: 200 }) : new Response('missing', { status: 404 });
  }),
}));

const { checkForUpdate, downloadAndInstall, INSTALLER_URL, MANIFEST_URL } = await import('./update');

const INSTALLER = new TextEncoder().encode('MZ-installer-bytes');
async function sha256(bytes: Uint8Array) {
  const digest = await crypto.subtle.digest('SHA-256', bytes as BufferSource);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}
// Worked out before any timer is faked: the digest waits on real timers.
const INSTALLER_SHA = await sha256(INSTALLER);
const manifestBytes = (m: object) => new TextEncoder().encode(JSON.stringify(m));

beforeEach(() => {
  bridge.calls.length = 0;
  bridge.failures.clear();
  bridge.served.clear();
  bridge.served.set(INSTALLER_URL, INSTALLER);
  vi.useFakeTimers({ toFake: ['setTimeout'] });
});

async function install(manifest: object) {
  const running = downloadAndInstall({ version: '1.5.0', ...manifest });
  let settled = false;
  running.then(
    () => (settled = true),
    () => (settled = true),
  );
  // The checksum runs off the timer queue and takes real time on a busy machine,
  // so step the launch delay along, yielding to real work, until the call settles.
  const deadline = Date.now() + 4000;
  while (!settled && Date.now() < deadline) {
    await vi.advanceTimersByTimeAsync(50);
    await new Promise((resolve) => setImmediate(resolve));
  }
  return running;
}

describe('compareVersions', () => {
  it.each([
    ['1.4.3', '1.4.2', 1],
    ['1.10.0', '1.9.9', 1],
    ['1.4.2', '1.4.2', 0],
    ['v1.4.2', '1.4.2', 0],
    ['1.4', '1.4.0', 0],
    ['1.3.9', '1.4.2', -1],
  ])('%s against %s', (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });
});

describe('checkForUpdate', () => {
  it.each([
    ['1.4.3', true],
    ['1.4.2', false],
    ['1.0.0', false],
  ])('a manifest naming %s offers an update: %s', async (version, available) => {
    bridge.served.set(MANIFEST_URL, manifestBytes({ version }));
    await expect(checkForUpdate()).resolves.toMatchObject({ available, manifest: { version } });
  });

  it('fails when the manifest is missing or malformed', async () => {
    await expect(checkForUpdate()).rejects.toThrow('下载失败 (404)');
    bridge.served.set(MANIFEST_URL, manifestBytes({ notes: 'no version' }));
    await expect(checkForUpdate()).rejects.toThrow('更新信息格式错误');
  });
});

describe('downloadAndInstall', () => {
  it('saves the installer into the Download folder, then tries to start it', async () => {
    const outcome = await install({ size: INSTALLER.byteLength, sha256: INSTALLER_SHA });
    expect(bridge.calls.map((c) => c.cmd)).toEqual([
      'plugin:fs|write_file',
      'plugin:path|resolve_directory',
      'plugin:path|join',
      'plugin:shell|execute',
    ]);
    const [write, , join, execute] = bridge.calls;
    expect(Array.from(write.args as Uint8Array)).toEqual(Array.from(INSTALLER));
    expect(write.headers).toEqual({ path: 'sorv-update.exe', options: '{"baseDir":7}' });
    expect(join.args).toEqual({ paths: ['/home/shop/Downloads', 'sorv-update.exe'] });
    expect(execute.args).toEqual({
      program: 'cmd',
      args: ['/c', 'start', '', '/home/shop/Downloads/sorv-update.exe'],
      options: {},
    });
    expect(outcome).toEqual({ path: '/home/shop/Downloads/sorv-update.exe' });
  });

  it('opens the Download folder when the installer cannot be started, and reports both refusals', async () => {
    bridge.failures.set('plugin:shell|execute', 'program not allowed on the configured shell scope: cmd');
    bridge.failures.set('plugin:opener|open_path', 'Command plugin:opener|open_path not allowed by ACL');
    const outcome = await install({});
    expect(bridge.calls.slice(3).map((c) => c.cmd)).toEqual([
      'plugin:shell|execute',
      'plugin:path|resolve_directory',
      'plugin:opener|open_path',
    ]);
    expect(bridge.calls[5].args).toEqual({ path: '/home/shop/Downloads' });
    expect(outcome.launchError).toBe(
      'program not allowed on the configured shell scope: cmd；Command plugin:opener|open_path not allowed by ACL',
    );
  });

  it.each([
    ['a checksum that does not match', { sha256: 'ab'.repeat(32) }, '安装包校验失败，请重试'],
    ['a size that does not match', { size: 3 }, '安装包不完整，请重试'],
  ])('never saves an installer with %s', async (_case, manifest, text) => {
    await expect(install(manifest)).rejects.toThrow(text);
    expect(bridge.calls).toEqual([]);
  });

  it('passes a refused write on as the shell’s text', async () => {
    bridge.failures.set('plugin:fs|write_file', 'forbidden path: sorv-update.exe');
    await expect(install({})).rejects.toBe('forbidden path: sorv-update.exe');
  });
});
