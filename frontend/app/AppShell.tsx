import { useEffect, useRef } from 'react';
import { LoginPage } from '../core/auth/LoginPage';
import { useAuth } from '../core/auth/AuthContext';
import { userKey } from '../core/auth/AuthProvider';
import { Sidebar } from '../core/nav/Sidebar';
import { useAppStore } from '../core/state/appStore';
import { PageShown } from '../core/ui/pageShown';
import { PageErrorBoundary } from './PageErrorBoundary';
import { renderCurrentPage } from './renderCurrentPage';
import { StartupSpinner } from './StartupSpinner';

/**
 * The navigation column and the current page. While `kept` (the service
 * refused the token and the sign-in page is shown), it stays mounted out of
 * sight with whatever was typed, its dialogs hidden and deaf to keys.
 */
function Frame({ kept }: { kept: boolean }) {
  const currentPage = useAppStore((s) => s.currentPage);
  const navParams = useAppStore((s) => s.navParams);
  return (
    <PageShown.Provider value={!kept}>
      <div
        className="relative flex h-full w-full overflow-hidden bg-[var(--bg-primary)]"
        style={kept ? { display: 'none' } : undefined}
      >
        <div className="pointer-events-none absolute inset-0 hidden bg-gradient-to-br from-slate-950/40 via-transparent to-indigo-950/30 dark:block" />
        <Sidebar />
        {/* Sized by the frame alone, so that a page's changes are laid out and painted inside it: without
            compositing, a page whose height changes (a list narrowed by a keystroke) would otherwise draw
            the navigation column again as well. */}
        <main className="relative h-full min-w-0 flex-1 overflow-hidden [contain:strict]">
          <div key={currentPage} className="h-full animate-page-enter">
            <PageErrorBoundary resetKey={navParams}>{renderCurrentPage(currentPage)}</PageErrorBoundary>
          </div>
        </main>
      </div>
    </PageShown.Provider>
  );
}

/** The gate between the start-up spinner, the sign-in page and the frame. */
export function AppShell() {
  const { loading, isAuthenticated, user, expiredUserKey } = useAuth();
  const wasAuthenticated = useRef(false);

  // Load and pull each time the user becomes signed in; a refreshed user
  // record keeps the flag true and so does not fire it again.
  useEffect(() => {
    if (isAuthenticated && !wasAuthenticated.current) {
      const { loadFromLocal, syncFromServer } = useAppStore.getState();
      void loadFromLocal().then(() => syncFromServer());
    }
    wasAuthenticated.current = isAuthenticated;
  }, [isAuthenticated]);

  if (loading) return <StartupSpinner />;
  // The frame belongs to one user: signing in as the one whose page was kept
  // shows that page again; anyone else gets a frame of their own.
  const owner = user ? userKey(user) : expiredUserKey;
  return (
    <>
      {owner !== null && <Frame key={owner} kept={!isAuthenticated} />}
      {!isAuthenticated && <LoginPage />}
    </>
  );
}
