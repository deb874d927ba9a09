import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { apiClient } from '../api/client';
import type { User } from '../api/types';
import { claimCache } from '../db/cacheOwner';
import { navigateTo } from '../state/appStore';
import { AuthContext, type AuthContextValue } from './AuthContext';
import { getAuthStore } from './authStore';

/** A bridge failure is a bare text and carries no message, so callers fall back to their own words. */
function messageOf(error: unknown): string | undefined {
  if (error instanceof Error && error.message) return error.message;
  if (error && typeof error === 'object' && 'message' in error) {
    const message = (error as { message?: unknown }).message;
    if (typeof message === 'string' && message) return message;
  }
  return undefined;
}

async function forgetStoredSignIn(): Promise<void> {
  try {
    const store = await getAuthStore();
    await store.delete('token');
    await store.delete('refresh_token');
    await store.save();
  } catch {
    // The file may be unreadable; the sign-in is dropped in memory regardless.
  }
  apiClient.clearToken();
}

interface SignInAnswer {
  token: unknown;
  refresh_token?: unknown;
}

export const EXPIRED_MESSAGE = '登录已过期，请重新登录';
export const BAD_TOKEN_MESSAGE = '服务器返回的登录凭证无效';

// Only text is kept as a token: "auth.json" must not take whatever the answer holds.
function tokensOf(answer: SignInAnswer, keepRefreshToken: boolean) {
  const { token, refresh_token: refresh } = answer;
  const refreshGiven = keepRefreshToken && refresh !== undefined && refresh !== null && refresh !== '';
  if (typeof token !== 'string' || !token || (refreshGiven && typeof refresh !== 'string')) {
    throw new Error(BAD_TOKEN_MESSAGE);
  }
  return { token, refreshToken: refreshGiven ? (refresh as string) : undefined };
}

/** Who a user is, for the cache's owner and the page kept after an expired sign-in. */
export function userKey(user: User): string {
  return user.id || user.email || '';
}

// The cache is made the user's before the user is set, so that nothing reads
// another user's rows once the frame is shown. Its failure only shows as a
// failed cache read.
function signedIn(me: User): User {
  claimCache(userKey(me)).catch((error: unknown) => console.error('切换本地缓存失败:', error));
  return me;
}

export function AuthProvider({ children }: { children?: ReactNode }) {
  const [user, setUser] = useState<User | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [expiredUserKey, setExpiredUserKey] = useState<string | null>(null);
  const userRef = useRef<User | null>(null);
  userRef.current = user;
  const expiredRef = useRef<string | null>(null);
  expiredRef.current = expiredUserKey;

  useEffect(() => {
    let cancelled = false;
    (async () => {
      try {
        const store = await getAuthStore();
        const token = await store.get<unknown>('token');
        // A token that is not text (left by an older client) is dropped like a refused one.
        if (token !== undefined && token !== null && typeof token !== 'string') throw new Error(BAD_TOKEN_MESSAGE);
        if (token) {
          apiClient.setToken(token);
          const me = await apiClient.getCurrentUser();
          if (!cancelled) setUser(signedIn(me));
        }
      } catch (e) {
        console.error('Auth init error:', e);
        await forgetStoredSignIn();
        if (!cancelled) setUser(null);
      } finally {
        if (!cancelled) setLoading(false);
      }
    })();
    return () => {
      cancelled = true;
    };
  }, []);

  // Shared by sign-in and registration: store the token, hand it to the client
  // and fetch the user. Steps already done stay done when a later one fails.
  const signIn = useCallback(
    async (send: () => Promise<SignInAnswer>, keepRefreshToken: boolean, fallback: string) => {
      setError(null);
      try {
        const { token, refreshToken } = tokensOf(await send(), keepRefreshToken);
        const store = await getAuthStore();
        await store.set('token', token);
        if (refreshToken) await store.set('refresh_token', refreshToken);
        await store.save();
        apiClient.setToken(token);
        const me = await apiClient.getCurrentUser();
        // The page kept from an expired sign-in is only given back to its
        // own user; anyone else starts at home. One render takes the page
        // and the user together, so nobody else ever sees the kept page.
        flushSync(() => {
          if (expiredRef.current !== null && expiredRef.current !== userKey(me)) navigateTo('home');
          setExpiredUserKey(null);
          setUser(signedIn(me));
        });
      } catch (e) {
        const text = messageOf(e) ?? fallback;
        setError(text);
        throw new Error(text);
      }
    },
    [],
  );

  const login = useCallback(
    (email: string, password: string) =>
      signIn(() => apiClient.login(email, password), true, '登录失败，请检查账号和密码'),
    [signIn],
  );

  const register = useCallback(
    (email: string, password: string, name: string, shopName?: string, phone?: string) =>
      signIn(() => apiClient.register(email, password, name, shopName, phone), false, '注册失败'),
    [signIn],
  );

  // A refused token signs the user out as the sign-out button does, minus the
  // request that the service would refuse too, and the sign-in page says why.
  // What the user had open stays (the frame keeps it behind the sign-in page).
  useEffect(
    () =>
      apiClient.onTokenExpired(() => {
        const current = userRef.current;
        if (!current) return;
        void forgetStoredSignIn().then(() => {
          setExpiredUserKey(userKey(current));
          setUser(null);
          setError(EXPIRED_MESSAGE);
        });
      }),
    [],
  );

  const logout = useCallback(async () => {
    try {
      await apiClient.logout();
    } catch {
      // Signing out must work while the service is unreachable.
    }
    await forgetStoredSignIn();
    setExpiredUserKey(null);
    setUser(null);
  }, []);

  const refreshUser = useCallback(async () => {
    if (!userRef.current) return;
    try {
      setUser(await apiClient.getCurrentUser());
    } catch {
      // The old record stays.
    }
  }, []);

  const value = useMemo<AuthContextValue>(
    () => ({ user, isAuthenticated: !!user, loading, error, expiredUserKey, login, register, logout, refreshUser }),
    [user, loading, error, expiredUserKey, login, register, logout, refreshUser],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
