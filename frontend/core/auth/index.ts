export { AuthContext, useAuth, type AuthContextValue } from './AuthContext';
export { AuthProvider } from './AuthProvider';
export { getAuthStore } from './authStore';
export { LoginPage } from './LoginPage';
