import { AuthProvider } from '../auth/AuthProvider';
import { ThemeProvider } from '../theme/ThemeProvider';
import { ToastHost } from '../ui/ToastHost';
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
