import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { isValidElement } from 'react';
import { AuthContext, type AuthContextValue } from '../core/auth/AuthContext';
import { LIT_NAV_ENTRY } from '../core/state/types';
import { useAppStore } from '../core/state/appStore';
import { AppShell } from './AppShell';
import { PAGES } from './pageTable';
import { renderCurrentPage } from './renderCurrentPage';

vi.mock('../core/api/client', () => ({ apiClient: {}, getImageUrl: () => '' }));
vi.mock('../core/db/localDb', () => ({ LocalDb: {} }));

const calls: string[] = [];
const loadFromLocal = vi.fn(async () => {
  calls.push('load');
});
const syncFromServer = vi.fn(async () => {
  calls.push('sync');
});

const USER = { id: 'u', name: '张店长', phone: '138', created_at: '' };
const authValue = (over: Partial<AuthContextValue>): AuthContextValue => ({
  user: null,
  isAuthenticated: false,
  loading: false,
  error: null,
  expiredUserKey: null,
  login: vi.fn(),
  register: vi.fn(),
  logout: vi.fn(),
  refreshUser: vi.fn(),
  ...over,
});

beforeEach(() => {
  calls.length = 0;
  loadFromLocal.mockClear();
  syncFromServer.mockClear();
  useAppStore.setState({ currentPage: 'staff', navParams: {}, loadFromLocal, syncFromServer });
});
afterEach(cleanup);

function mount(over: Partial<AuthContextValue>) {
  const view = render(
    <AuthContext.Provider value={authValue(over)}>
      <AppShell />
    </AuthContext.Provider>,
  );
  const update = async (next: Partial<AuthContextValue>) => {
    await act(async () => {
      view.rerender(
        <AuthContext.Provider value={authValue(next)}>
          <AppShell />
        </AuthContext.Provider>,
      );
    });
  };
  return update;
}

describe('page switch', () => {
  it('shows a page for exactly the page keys of the application state', () => {
    expect(Object.keys(PAGES).sort()).toEqual(Object.keys(LIT_NAV_ENTRY).sort());
  });

  it.each(['no-such-page', 'constructor', ''])('shows the home page for the unknown key %j', (key) => {
    const element = renderCurrentPage(key);
    expect(isValidElement(element) && element.type).toBe(PAGES.home);
  });
});

describe('AppShell gate', () => {
  it('shows only the start-up spinner while the check runs, and loads nothing', () => {
    mount({ loading: true });
    expect(screen.getByText('正在启动...')).toBeTruthy();
    expect(document.querySelector('aside')).toBeNull();
    expect(loadFromLocal).not.toHaveBeenCalled();
  });

  it('shows the sign-in page alone when nobody is signed in', () => {
    mount({});
    expect(screen.getByRole('button', { name: '邮箱登录' })).toBeTruthy();
    expect(document.querySelector('aside')).toBeNull();
  });

  it('shows the column and the current page once signed in, then loads and pulls in that order', async () => {
    const update = mount({ loading: true });
    await update({ user: USER, isAuthenticated: true });
    expect(document.querySelector('aside')).not.toBeNull();
    expect(screen.getByText('员工管理')).toBeTruthy();
    expect(calls).toEqual(['load', 'sync']);
  });

  it('fires again after each later sign-in, but not when the user record is replaced', async () => {
    const update = mount({});
    await update({ user: USER, isAuthenticated: true });
    await update({ user: { ...USER, name: '新名字' }, isAuthenticated: true });
    expect(calls).toEqual(['load', 'sync']);
    await update({});
    await update({ user: USER, isAuthenticated: true });
    expect(calls).toEqual(['load', 'sync', 'load', 'sync']);
    expect(useAppStore.getState().currentPage).toBe('staff');
  });

  it('keeps the page mounted while only the parameters change, and recreates it on a page change', async () => {
    const update = mount({ user: USER, isAuthenticated: true });
    await update({ user: USER, isAuthenticated: true });
    const container = document.querySelector('main > div');
    await act(async () => useAppStore.getState().navigateTo('staff', { id: 'x' }));
    expect(document.querySelector('main > div')).toBe(container);
    await act(async () => useAppStore.getState().navigateTo('feedback'));
    expect(document.querySelector('main > div')).not.toBe(container);
    expect(screen.getByText('意见反馈')).toBeTruthy();
  });
});
