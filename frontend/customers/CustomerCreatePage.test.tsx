import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useAppStore } from '../core/state/appStore';
import { ToastHost } from '../core/ui/ToastHost';
import { CustomerCreatePage } from './CustomerCreatePage';

// The merchant service and the shell's cache lie outside this page: both are stand-ins here.
const api = vi.hoisted(() => ({ createCustomer: vi.fn() }));
const cache = vi.hoisted(() => ({ upsertCustomer: vi.fn() }));
vi.mock('../core/api/client', () => ({ apiClient: api, getImageUrl: (k?: string) => k ?? '' }));
vi.mock('../core/db/localDb', () => ({ LocalDb: cache }));

const EXISTING = { id: 'c0', shop_id: 's', name: '老客户', created_at: '', updated_at: '' };

beforeEach(() => {
  api.createCustomer.mockReset();
  cache.upsertCustomer.mockReset().mockResolvedValue(undefined);
  useAppStore.setState({ customers: [EXISTING], currentPage: 'customer-create', navParams: {} });
});
afterEach(cleanup);

function open(params: Record<string, string> = {}) {
  useAppStore.setState({ navParams: params });
  render(
    <>
      <CustomerCreatePage />
      <ToastHost />
    </>,
  );
}

const fill = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
const save = async () => {
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: '保存客户' }));
  });
};
const toasts = () =>
  Array.from(document.querySelectorAll('[data-toast-type]')).map((t) => `${t.getAttribute('data-toast-type')}:${t.textContent}`);

describe('CustomerCreatePage save', () => {
  it('asks for a name first and sends nothing', async () => {
    open();
    fill('请输入客户姓名', '   ');
    await save();
    expect(toasts()).toEqual(['info:请输入客户姓名']);
    expect(api.createCustomer).not.toHaveBeenCalled();
  });

  it('sends the trimmed name and only the filled fields, caches the answer unchanged and opens the new customer', async () => {
    const answer = { id: 'c9', name: '赵大勇', phone: '139', createdAt: 1700000000000 };
    api.createCustomer.mockResolvedValue(answer);
    open();
    fill('请输入客户姓名', '  赵大勇 ');
    fill('手机或座机号码', '139');
    fireEvent.click(screen.getByRole('button', { name: '邻县' }));
    await save();

    expect(api.createCustomer).toHaveBeenCalledWith({ name: '赵大勇', phone: '139', region: '邻县' });
    expect(cache.upsertCustomer).toHaveBeenCalledWith(answer);
    const state = useAppStore.getState();
    expect(state.customers).toEqual([answer, EXISTING]);
    expect(state.currentPage).toBe('customer-detail');
    expect(state.navParams).toEqual({ id: 'c9' });
  });

  it('returns to the page named by returnTo without handing back the id', async () => {
    api.createCustomer.mockResolvedValue({ id: 'c10', name: '新客' });
    open({ returnTo: 'order-create' });
    fill('请输入客户姓名', '新客');
    await save();
    expect(useAppStore.getState().currentPage).toBe('order-create');
    expect(useAppStore.getState().navParams).toEqual({});
  });

  it('stays on the page with an error toast when the service refuses, and changes nothing', async () => {
    api.createCustomer.mockRejectedValue(new Error('客户已存在'));
    open();
    fill('请输入客户姓名', '王');
    await save();
    expect(toasts()).toEqual(['error:创建失败：客户已存在']);
    expect(cache.upsertCustomer).not.toHaveBeenCalled();
    expect(useAppStore.getState().customers).toEqual([EXISTING]);
    expect(useAppStore.getState().currentPage).toBe('customer-create');
    expect(screen.getByPlaceholderText('请输入客户姓名')).toHaveProperty('value', '王');
  });

  it('goes on as created when only the cache write fails, so a second save cannot make a duplicate', async () => {
    const answer = { id: 'c11', name: '王' };
    api.createCustomer.mockResolvedValue(answer);
    cache.upsertCustomer.mockRejectedValue('error returned from database: (code: 5) database is locked');
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    open();
    fill('请输入客户姓名', '王');
    await save();
    expect(toasts()).toEqual(['info:已保存，本地缓存未更新', 'success:客户已创建']);
    expect(logged).toHaveBeenCalledWith('本地缓存写入失败:', 'error returned from database: (code: 5) database is locked');
    expect(useAppStore.getState().customers).toEqual([answer, EXISTING]);
    expect(useAppStore.getState()).toMatchObject({ currentPage: 'customer-detail', navParams: { id: 'c11' } });
  });

  it('its back button opens the customer list whatever returnTo holds', () => {
    open({ returnTo: 'order-create' });
    fireEvent.click(screen.getByRole('button', { name: '返回' }));
    expect(useAppStore.getState().currentPage).toBe('customers');
  });
});
