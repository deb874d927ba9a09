import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { apiClient } from '../api/client';
import type { User } from '../api/types';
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
  token: string;
  refresh_token?: string;
}

export function AuthProvider({ children }: { children?: ReactNode }) {
  const [user, setUser] = useState<User | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const userRef = useRef<User | null>(null);
  userRef.current = user;

  useEffect(() => {
    let cancelled = false;
    (async () => {
      try {
        const store = await getAuthStore();
        const token = await store.get<string>('token');
        if (token) {
          apiClient.setToken(token);
          const me = await apiClient.getCurrentUser();
          if (!cancelled) setUser(me);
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
        const answer = await send();
        const store = await getAuthStore();
        await store.set('token', answer.token);
        if (keepRefreshToken && answer.refresh_token) await store.set('refresh_token', answer.refresh_token);
        await store.save();
        apiClient.setToken(answer.token);
        setUser(await apiClient.getCurrentUser());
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

  const logout = useCallback(async () => {
    try {
      await apiClient.logout();
    } catch {
      // Signing out must work while the service is unreachable.
    }
    await forgetStoredSignIn();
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
    () => ({ user, isAuthenticated: !!user, loading, error, login, register, logout, refreshUser }),
    [user, loading, error, login, register, logout, refreshUser],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
