import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { AuthContext, type AuthContextValue } from '../core/auth/AuthContext';
import type { Order, Product } from '../core/api/types';
import { useAppStore } from '../core/state/appStore';
import { HomePage } from './HomePage';

vi.mock('../core/api/client', () => ({ apiClient: {}, getImageUrl: () => '' }));
vi.mock('../core/db/localDb', () => ({ LocalDb: {} }));

const steps: string[] = [];
let finishLoad!: () => void;
const loadFromLocal = vi.fn(() => {
  steps.push('load');
  return new Promise<void>((resolve) => (finishLoad = resolve));
});
const syncFromServer = vi.fn(async () => {
  steps.push('sync');
});

const order = (id: string, created_at: string, total_amount = 10) =>
  ({ id, created_at, total_amount, paid_amount: 0, customer_name: `客户${id}`, status: 'pending' }) as unknown as Order;

const auth = { user: { id: 'u', name: '张店长', phone: '', created_at: '' } } as AuthContextValue;

beforeEach(() => {
  steps.length = 0;
  loadFromLocal.mockClear();
  syncFromServer.mockClear();
  useAppStore.setState({
    currentPage: 'home',
    navParams: {},
    loading: false,
    awaitingPull: false,
    products: [],
    customers: [],
    orders: [],
    syncStatus: { is_syncing: false },
    loadFromLocal,
    syncFromServer,
  });
});
afterEach(cleanup);

const renderHome = () =>
  render(
    <AuthContext.Provider value={auth}>
      <HomePage />
    </AuthContext.Provider>,
  );

describe('HomePage', () => {
  it('loads from the cache on every showing and pulls only when that has finished', async () => {
    const first = renderHome();
    expect(steps).toEqual(['load']);
    await act(async () => finishLoad());
    expect(steps).toEqual(['load', 'sync']);
    first.unmount();
    renderHome();
    await act(async () => finishLoad());
    expect(steps).toEqual(['load', 'sync', 'load', 'sync']);
  });

  it('its refresh button pulls and is disabled while a pull runs', async () => {
    renderHome();
    await act(async () => finishLoad());
    fireEvent.click(screen.getByRole('button', { name: /刷新/ }));
    expect(syncFromServer).toHaveBeenCalledTimes(2);
    act(() => useAppStore.setState({ syncStatus: { is_syncing: true } }));
    expect(screen.getByRole('button', { name: /刷新/ })).toHaveProperty('disabled', true);
  });

  it('shows the spinner while the store is loading', () => {
    useAppStore.setState({ loading: true });
    renderHome();
    expect(screen.getByText('加载数据中...')).toBeTruthy();
  });

  it('lists the newest orders first and opens them; "全部" opens the order list', () => {
    useAppStore.setState({
      orders: [order('a', '2026-01-01T08:00:00Z'), order('b', '2026-03-01T08:00:00Z'), order('c', '2026-02-01T08:00:00Z')],
    });
    renderHome();
    const names = screen.getAllByText(/^客户[abc]$/).map((e) => e.textContent);
    expect(names).toEqual(['客户b', '客户c', '客户a']);
    fireEvent.click(screen.getByText('客户c'));
    expect(useAppStore.getState()).toMatchObject({ currentPage: 'order-detail', navParams: { id: 'c' } });
    fireEvent.click(screen.getByRole('button', { name: /全部/ }));
    expect(useAppStore.getState()).toMatchObject({ currentPage: 'orders', navParams: {} });
  });

  it('warns about low stock as the navigation badge counts it: every product, a missing value as 0', () => {
    const products = [
      { id: '1', stock: 0, stock_alert: 5, is_active: true },
      { id: '2', stock: 1, stock_alert: 5, is_active: false },
      { id: '3', stock: 5, stock_alert: 5, is_active: true },
      { id: '4', stock: 0, is_active: true },
      { id: '5', stock: 9, stock_alert: 5, is_active: true },
      { id: '6', stock: 1, is_active: true },
    ] as unknown as Product[];
    useAppStore.setState({ products });
    renderHome();
    expect(screen.getByText('有 4 件商品库存不足，请及时补货')).toBeTruthy();
  });

  it('shows the recent orders loading until the pull has ended, then that there are none', () => {
    useAppStore.setState({ awaitingPull: true });
    renderHome();
    expect(screen.getByText('加载数据中...')).toBeTruthy();
    expect(screen.queryByText('暂无订单')).toBeNull();
    act(() => useAppStore.setState({ awaitingPull: false }));
    expect(screen.getByText('暂无订单')).toBeTruthy();
    expect(screen.queryByText('加载数据中...')).toBeNull();
  });
});
