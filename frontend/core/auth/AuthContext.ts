import { createContext, useContext } from 'react';
import type { User } from '../api/types';

export interface AuthContextValue {
  user: User | null;
  isAuthenticated: boolean;
  loading: boolean;
  error: string | null;
  /**
   * While signed out because the service refused the token: who was signed in.
   * Their page stays as it was until the next sign-in, which returns to it
   * when it is theirs again.
   */
  expiredUserKey: string | null;
  login: (email: string, password: string) => Promise<void>;
  register: (email: string, password: string, name: string, shopName?: string, phone?: string) => Promise<void>;
  logout: () => Promise<void>;
  refreshUser: () => Promise<void>;
}

export const AuthContext = createContext<AuthContextValue | null>(null);

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error('useAuth must be used within AuthProvider');
  return value;
}
