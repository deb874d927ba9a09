import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useAppStore } from '../core/state/appStore';
import { PageErrorBoundary } from './PageErrorBoundary';

vi.mock('../core/api/client', () => ({ apiClient: {}, getImageUrl: () => '' }));
vi.mock('../core/db/localDb', () => ({ LocalDb: {} }));

// React rethrows a drawing error to the window before the boundary takes it; jsdom would print each one.
const quiet = (event: ErrorEvent) => event.preventDefault();
beforeEach(() => window.addEventListener('error', quiet));
afterEach(() => {
  window.removeEventListener('error', quiet);
  cleanup();
  vi.restoreAllMocks();
});

function Page({ fail }: { fail: boolean }) {
  if (fail) throw new Error('Cannot read properties of null (reading \'items\')');
  return <p>页面内容</p>;
}

const view = (fail: boolean, resetKey: unknown) => (
  <>
    <nav>导航栏</nav>
    <PageErrorBoundary resetKey={resetKey}><Page fail={fail} /></PageErrorBoundary>
  </>
);

describe('PageErrorBoundary', () => {
  it('shows the error face in the page’s place, logs the error, and opens home from its button', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    useAppStore.setState({ currentPage: 'order-detail', navParams: { id: 'o1' } });
    render(view(true, {}));
    expect(screen.getByText('页面出错：Cannot read properties of null (reading \'items\')')).toBeTruthy();
    expect(screen.getByText('导航栏')).toBeTruthy();
    expect(logged.mock.calls.some(([label]) => label === '页面出错:')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: '返回首页' }));
    expect(useAppStore.getState().currentPage).toBe('home');
  });

  it('draws the page again once the key changes, and not before', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const first = {};
    const { rerender } = render(view(true, first));
    rerender(view(false, first));
    expect(screen.queryByText('页面内容')).toBeNull();
    rerender(view(false, {}));
    expect(screen.getByText('页面内容')).toBeTruthy();
  });
});
