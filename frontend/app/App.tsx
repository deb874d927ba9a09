import { AuthProvider } from '../core/auth/AuthProvider';
import { ThemeProvider } from '../core/theme/ThemeProvider';
import { ToastHost } from '../core/ui/ToastHost';
import { AppShell } from './AppShell';

export function App() {
  return (
    <ThemeProvider>
      <AuthProvider>
        <AppShell />
        <ToastHost />
      </AuthProvider>
    </ThemeProvider>
  );
}
