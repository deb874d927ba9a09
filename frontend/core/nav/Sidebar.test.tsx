import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { AuthContext, type AuthContextValue } from '../auth/AuthContext';
import type { Product } from '../api/types';
import { useAppStore } from '../state/appStore';
import { NAV_ITEMS } from './navItems';
import { useNavPrefs } from './navPrefs';
import { Sidebar } from './Sidebar';

vi.mock('../api/client', () => ({ apiClient: {}, getImageUrl: (k?: string) => (k ? `img/${k}` : '') }));
vi.mock('../db/localDb', () => ({ LocalDb: {} }));

const product = (stock: number | null, stock_alert: number | null, is_active = true) =>
  ({ id: `p${Math.random()}`, stock, stock_alert, is_active }) as unknown as Product;

let auth: AuthContextValue;
const syncFromServer = vi.fn(async () => {});

beforeEach(() => {
  localStorage.clear();
  useNavPrefs.setState({ layout: 'default', navOrder: [...NAV_ITEMS] });
  localStorage.clear();
  useAppStore.setState({ currentPage: 'home', navParams: {}, products: [], syncStatus: { is_syncing: false }, syncFromServer });
  syncFromServer.mockClear();
  auth = {
    user: { id: 'u', name: '张店长', phone: '13800000001', created_at: '' },
    isAuthenticated: true,
    loading: false,
    error: null,
    expiredUserKey: null,
    login: vi.fn(),
    register: vi.fn(),
    logout: vi.fn(async () => {}),
    refreshUser: vi.fn(),
  };
});
afterEach(cleanup);

function renderSidebar() {
  return render(
    <AuthContext.Provider value={auth}>
      <Sidebar />
    </AuthContext.Provider>,
  );
}

const entryIds = () => Array.from(document.querySelectorAll('nav [data-nav-id]')).map((e) => e.getAttribute('data-nav-id'));
const entry = (id: string) => document.querySelector(`[data-nav-id="${id}"]`) as HTMLElement;
const badge = () => screen.queryByTestId('nav-badge')?.textContent ?? null;

function drag(fromId: string, toId: string) {
  const dataTransfer = { setData: vi.fn(), effectAllowed: '', dropEffect: '' };
  fireEvent.dragStart(entry(fromId), { dataTransfer });
  fireEvent.dragOver(entry(toId), { dataTransfer });
  fireEvent.drop(entry(toId), { dataTransfer });
}

describe('Sidebar entries', () => {
  it('shows the eight entries in default order, each group under its heading', () => {
    renderSidebar();
    expect(entryIds()).toEqual(NAV_ITEMS.map((e) => e.id));
    expect(screen.getByText('主要功能')).toBeTruthy();
    expect(screen.getByText('数据分析')).toBeTruthy();
    expect(screen.getByText('点击同步数据')).toBeTruthy();
  });

  it('opens an entry’s page without parameters', () => {
    useAppStore.setState({ navParams: { id: 'x' } });
    renderSidebar();
    fireEvent.click(entry('customers'));
    expect(useAppStore.getState().currentPage).toBe('customers');
    expect(useAppStore.getState().navParams).toEqual({});
  });

  it('lights the family entry of the current page', () => {
    useAppStore.setState({ currentPage: 'customer-create' });
    renderSidebar();
    expect(entry('customers').getAttribute('aria-current')).toBe('page');
    expect(document.querySelectorAll('[aria-current="page"]')).toHaveLength(1);
  });

  it('dragging orders onto customers reorders and stores the list', () => {
    renderSidebar();
    drag('orders', 'customers');
    expect(entryIds().slice(0, 6)).toEqual(['home', 'products', 'customers', 'orders', 'delivery', 'inventory']);
    expect(JSON.parse(localStorage.getItem('sorv-nav-prefs')!).state.navOrder[3].id).toBe('orders');
  });

  it('an entry dropped among the other group stays drawn in its own group', () => {
    renderSidebar();
    drag('region-analysis', 'home');
    expect(useNavPrefs.getState().navOrder[0].id).toBe('region-analysis');
    expect(entryIds().slice(-2)).toEqual(['region-analysis', 'profit-stats']);
  });

  it('the settings entry takes no drops', () => {
    renderSidebar();
    drag('orders', 'settings');
    expect(entryIds()).toEqual(NAV_ITEMS.map((e) => e.id));
    expect(localStorage.getItem('sorv-nav-prefs')).toBeNull();
  });

  it('a drop onto the dragged entry itself changes and writes nothing', () => {
    renderSidebar();
    drag('orders', 'orders');
    expect(entryIds()).toEqual(NAV_ITEMS.map((e) => e.id));
    expect(localStorage.getItem('sorv-nav-prefs')).toBeNull();
  });
});

describe('Sidebar low-stock badge', () => {
  it.each([
    ['default', 0, null],
    ['default', 5, '5'],
    ['default', 120, '99+'],
    ['compact', 9, '9'],
    ['compact', 120, '9+'],
    ['icon-only', 12, '9+'],
  ] as const)('in the %s layout with %i low products reads %s', (layout, count, text) => {
    useNavPrefs.setState({ layout });
    useAppStore.setState({ products: [...Array.from({ length: count }, () => product(0, 5)), product(50, 5)] });
    renderSidebar();
    expect(badge()).toBe(text);
  });

  it('counts inactive products and products without stock or threshold', () => {
    useAppStore.setState({ products: [product(null, null), product(1, 3, false), product(10, null)] });
    renderSidebar();
    expect(badge()).toBe('2');
  });
});

describe('Sidebar footer', () => {
  it('the sync button pulls, and is disabled with "同步中..." while a pull runs', () => {
    const { rerender } = renderSidebar();
    fireEvent.click(screen.getByText('点击同步数据'));
    expect(syncFromServer).toHaveBeenCalledTimes(1);
    act(() => useAppStore.setState({ syncStatus: { is_syncing: true } }));
    rerender(
      <AuthContext.Provider value={auth}>
        <Sidebar />
      </AuthContext.Provider>,
    );
    expect(screen.getByText('同步中...').closest('button')).toHaveProperty('disabled', true);
  });

  it('shows the time of the last pull', () => {
    useAppStore.setState({ syncStatus: { is_syncing: false, last_synced_at: new Date(2026, 0, 2, 9, 5).toISOString() } });
    renderSidebar();
    expect(screen.getByText('上次同步 09:05')).toBeTruthy();
  });

  it('signs out at once, without asking', () => {
    const confirm = vi.spyOn(window, 'confirm');
    renderSidebar();
    fireEvent.click(screen.getByRole('button', { name: '退出登录' }));
    expect(auth.logout).toHaveBeenCalled();
    expect(confirm).not.toHaveBeenCalled();
  });

  it('the avatar opens the profile page', () => {
    renderSidebar();
    fireEvent.click(screen.getByRole('button', { name: '个人资料' }));
    expect(useAppStore.getState().currentPage).toBe('user-profile');
  });

  it('a user without name and phone shows 用, 商户 and 未登录', () => {
    auth = { ...auth, user: { id: 'u', name: '', phone: '', created_at: '' } };
    renderSidebar();
    expect(screen.getByRole('button', { name: '个人资料' }).textContent).toBe('用');
    expect(screen.getByText('商户')).toBeTruthy();
    expect(screen.getByText('未登录')).toBeTruthy();
  });

  it('the icon-only layout has neither sync button nor sign-out button', () => {
    useNavPrefs.setState({ layout: 'icon-only' });
    renderSidebar();
    expect(screen.queryByText('点击同步数据')).toBeNull();
    expect(screen.queryByRole('button', { name: '退出登录' })).toBeNull();
    expect(screen.getByRole('button', { name: '个人资料' }).getAttribute('title')).toBe('张店长 · 13800000001');
    expect(screen.queryByText('主要功能')).toBeNull();
  });
});
