import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import type { AuthContextValue } from './AuthContext';

const file = new Map<string, unknown>();
const fileOps: string[] = [];
vi.mock('../bridge/store', () => ({
  Store: {
    load: vi.fn(async () => ({
      get: async (key: string) => file.get(key),
      set: async (key: string, value: unknown) => {
        fileOps.push(`set ${key}`);
        file.set(key, value);
      },
      delete: async (key: string) => {
        fileOps.push(`delete ${key}`);
        return file.delete(key);
      },
      save: async () => {
        fileOps.push('save');
      },
    })),
  },
}));

// The merchant service lies outside the system; its client is replaced here.
const api = vi.hoisted(() => ({
  setToken: vi.fn(),
  clearToken: vi.fn(),
  getCurrentUser: vi.fn(),
  login: vi.fn(),
  register: vi.fn(),
  logout: vi.fn(),
  onTokenExpired: vi.fn(),
}));
vi.mock('../api/client', () => ({ apiClient: api }));

// Whose the cache is: recorded here in the order of the calls.
const claims = vi.hoisted(() => [] as string[]);
vi.mock('../db/cacheOwner', () => ({
  claimCache: vi.fn(async (userId: string) => void claims.push(userId)),
}));

/** Tells the provider that the service refused the token, as the client does. */
const expireToken = () => act(async () => api.onTokenExpired.mock.calls.forEach(([listener]) => listener()));

const USER = { id: 'u1', name: '张店长', phone: '138', created_at: '2024-01-01T00:00:00.000Z' };

beforeEach(() => {
  file.clear();
  fileOps.length = 0;
  claims.length = 0;
  Object.values(api).forEach((fn) => fn.mockReset());
  vi.resetModules();
});
afterEach(cleanup);

async function mountAuth() {
  const { AuthProvider } = await import('./AuthProvider');
  const { useAuth } = await import('./AuthContext');
  const seen: { current?: AuthContextValue } = {};
  function Probe() {
    seen.current = useAuth();
    return null;
  }
  render(
    <AuthProvider>
      <Probe />
    </AuthProvider>,
  );
  await act(async () => {});
  return () => seen.current!;
}

describe('start-up check', () => {
  it('without a stored token makes no request and ends signed out', async () => {
    const auth = await mountAuth();
    expect(api.getCurrentUser).not.toHaveBeenCalled();
    expect(auth()).toMatchObject({ loading: false, isAuthenticated: false, user: null });
  });

  it('with a good token hands it to the client and signs in', async () => {
    file.set('token', 't-1');
    api.getCurrentUser.mockResolvedValue(USER);
    const auth = await mountAuth();
    expect(api.setToken).toHaveBeenCalledWith('t-1');
    expect(auth()).toMatchObject({ loading: false, isAuthenticated: true, user: USER });
  });

  it('drops both keys and the client token when the service refuses the token', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    file.set('token', 'old');
    file.set('refresh_token', 'r');
    api.getCurrentUser.mockRejectedValue(new Error('TOKEN_EXPIRED'));
    const auth = await mountAuth();
    expect(fileOps).toEqual(['delete token', 'delete refresh_token', 'save']);
    expect(file.size).toBe(0);
    expect(api.clearToken).toHaveBeenCalled();
    expect(logged).toHaveBeenCalledWith('Auth init error:', expect.any(Error));
    expect(auth()).toMatchObject({ loading: false, isAuthenticated: false });
  });
});

describe('sign-in and registration', () => {
  it('a sign-in answer with a refresh token stores both keys, then fetches the user', async () => {
    api.login.mockResolvedValue({ token: 't-2', refresh_token: 'r-2' });
    api.getCurrentUser.mockResolvedValue(USER);
    const auth = await mountAuth();
    await act(() => auth().login('a@b.c', 'secret'));
    expect(file.get('token')).toBe('t-2');
    expect(file.get('refresh_token')).toBe('r-2');
    expect(fileOps).toEqual(['set token', 'set refresh_token', 'save']);
    expect(api.setToken).toHaveBeenCalledWith('t-2');
    expect(auth().user).toEqual(USER);
  });

  it('registration writes only the token, even when the answer has a refresh token', async () => {
    api.register.mockResolvedValue({ token: 't-3', refresh_token: 'r-3' });
    api.getCurrentUser.mockResolvedValue(USER);
    const auth = await mountAuth();
    await act(() => auth().register('a@b.c', 'secret', '李', undefined, '139'));
    expect(api.register).toHaveBeenCalledWith('a@b.c', 'secret', '李', undefined, '139');
    expect([...file.keys()]).toEqual(['token']);
  });

  it('keeps the stored token when only the user request fails', async () => {
    api.login.mockResolvedValue({ token: 't-4' });
    api.getCurrentUser.mockRejectedValue(new Error('服务器繁忙'));
    const auth = await mountAuth();
    await act(async () => {
      await expect(auth().login('a@b.c', 'secret')).rejects.toThrow('服务器繁忙');
    });
    expect(file.get('token')).toBe('t-4');
    expect(auth()).toMatchObject({ isAuthenticated: false, error: '服务器繁忙' });
  });

  it.each([
    ['login', '登录失败，请检查账号和密码'],
    ['register', '注册失败'],
  ] as const)('%s falls back to its own text for a failure without a message', async (action, text) => {
    // A bridge failure is a bare text, not an error with a message.
    api[action].mockRejectedValue('failed to save store');
    const auth = await mountAuth();
    await act(async () => {
      const run = action === 'login' ? auth().login('a@b.c', 'x') : auth().register('a@b.c', 'x', 'n');
      await expect(run).rejects.toThrow(text);
    });
    expect(auth().error).toBe(text);
  });
});

describe('tokens that are not text', () => {
  const NESTED = [[['a'], [['b']]], [[['c']]]];
  it.each([
    ['login', { token: NESTED, refresh_token: 'r' }],
    ['login', { token: 't', refresh_token: { deep: NESTED } }],
    ['login', { token: 42 }],
    ['login', { token: '' }],
    ['register', { token: { value: 't' } }],
  ] as const)('a %s answer %j fails the sign-in and writes nothing', async (action, answer) => {
    api[action].mockResolvedValue(answer);
    const auth = await mountAuth();
    await act(async () => {
      const run = action === 'login' ? auth().login('a@b.c', 'secret') : auth().register('a@b.c', 'secret', 'n');
      await expect(run).rejects.toThrow('服务器返回的登录凭证无效');
    });
    expect(fileOps).toEqual([]);
    expect(api.setToken).not.toHaveBeenCalled();
    expect(auth()).toMatchObject({ isAuthenticated: false, error: '服务器返回的登录凭证无效' });
  });

  it('a stored token that is not text is dropped at start-up without asking the service', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    file.set('token', [[['nested']]]);
    file.set('refresh_token', 'r');
    const auth = await mountAuth();
    expect(api.setToken).not.toHaveBeenCalled();
    expect(api.getCurrentUser).not.toHaveBeenCalled();
    expect(file.size).toBe(0);
    expect(auth()).toMatchObject({ loading: false, isAuthenticated: false });
  });

  it('a registration ignores a refresh token it does not keep, whatever it is', async () => {
    api.register.mockResolvedValue({ token: 't', refresh_token: { not: 'text' } });
    api.getCurrentUser.mockResolvedValue(USER);
    const auth = await mountAuth();
    await act(() => auth().register('a@b.c', 'secret', 'n'));
    expect([...file.keys()]).toEqual(['token']);
  });
});

describe('the cache and a refused token', () => {
  it('claims the cache for the user before the user is shown, at start-up and at sign-in', async () => {
    file.set('token', 't');
    api.getCurrentUser.mockResolvedValue(USER);
    const auth = await mountAuth();
    expect(claims).toEqual(['u1']);
    await act(() => auth().logout());
    api.login.mockResolvedValue({ token: 't2' });
    api.getCurrentUser.mockResolvedValue({ ...USER, id: 'u2' });
    await act(() => auth().login('b@b.c', 'secret'));
    expect(claims).toEqual(['u1', 'u2']);
  });

  it('a refused token signs the user out, keeps nothing of the sign-in and says why', async () => {
    file.set('token', 't');
    file.set('refresh_token', 'r');
    api.getCurrentUser.mockResolvedValue(USER);
    const auth = await mountAuth();
    expect(auth().isAuthenticated).toBe(true);
    await expireToken();
    expect(auth()).toMatchObject({ isAuthenticated: false, error: '登录已过期，请重新登录' });
    expect(file.size).toBe(0);
    expect(api.clearToken).toHaveBeenCalled();
    expect(api.logout).not.toHaveBeenCalled();

    // The next sign-in clears the notice.
    api.login.mockResolvedValue({ token: 't2' });
    await act(() => auth().login('a@b.c', 'secret'));
    expect(auth()).toMatchObject({ isAuthenticated: true, error: null });
  });

  it('a refusal while nobody is signed in changes nothing', async () => {
    const auth = await mountAuth();
    await expireToken();
    expect(auth()).toMatchObject({ isAuthenticated: false, error: null });
    expect(fileOps).toEqual([]);
  });
});

describe('sign-out and reload', () => {
  it('signs out locally and deletes both keys while the service is unreachable', async () => {
    file.set('token', 't');
    file.set('refresh_token', 'r');
    api.getCurrentUser.mockResolvedValue(USER);
    api.logout.mockRejectedValue(new TypeError('Failed to fetch'));
    const auth = await mountAuth();
    await act(() => auth().logout());
    expect(file.size).toBe(0);
    expect(api.clearToken).toHaveBeenCalled();
    expect(auth().isAuthenticated).toBe(false);
  });

  it('refreshUser replaces the user, keeps the old one on failure, and asks nothing when signed out', async () => {
    const auth = await mountAuth();
    await act(() => auth().refreshUser());
    expect(api.getCurrentUser).not.toHaveBeenCalled();

    api.login.mockResolvedValue({ token: 't' });
    api.getCurrentUser.mockResolvedValueOnce(USER);
    await act(() => auth().login('a@b.c', 'secret'));
    api.getCurrentUser.mockResolvedValueOnce({ ...USER, name: '新名字' });
    await act(() => auth().refreshUser());
    expect(auth().user?.name).toBe('新名字');
    api.getCurrentUser.mockRejectedValueOnce(new Error('down'));
    await act(() => auth().refreshUser());
    expect(auth().user?.name).toBe('新名字');
  });
});

describe('useAuth', () => {
  it('throws outside an AuthProvider', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    // React rethrows render errors through the window; keep jsdom from printing them.
    const quiet = (e: ErrorEvent) => e.preventDefault();
    window.addEventListener('error', quiet);
    const { useAuth } = await import('./AuthContext');
    function Probe() {
      useAuth();
      return null;
    }
    expect(() => render(<Probe />)).toThrow('useAuth must be used within AuthProvider');
    window.removeEventListener('error', quiet);
  });
});
