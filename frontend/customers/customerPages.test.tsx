import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Customer, Order } from '../core/api/types';
import { useAppStore } from '../core/state/appStore';
import { ToastHost } from '../core/ui/ToastHost';
import { CustomerCreatePage } from './CustomerCreatePage';
import { CustomerDetailPage } from './CustomerDetailPage';
import { CustomerEditPage } from './CustomerEditPage';
import { CustomerListPage } from './CustomerListPage';

const api = vi.hoisted(() => ({ updateCustomer: vi.fn(), deleteCustomer: vi.fn() }));
const cache = vi.hoisted(() => ({ upsertCustomer: vi.fn(), deleteCustomer: vi.fn() }));
vi.mock('../core/api/client', () => ({ apiClient: api, getImageUrl: () => '' }));
vi.mock('../core/db/localDb', () => ({ LocalDb: cache }));

const ZHAO = { id: 'c1', shop_id: 's', name: '赵大勇', phone: '139', region: '邻县', address: '东关村', created_at: '', updated_at: '' } as Customer;
const LI = { id: 'c2', shop_id: 's', name: '李秀英', phone: '137', created_at: '', updated_at: '' } as Customer;
const order = (id: string, customer_id: string, total_amount: number, paid_amount: number) =>
  ({ id, customer_id, total_amount, paid_amount, status: 'pending', payment_status: 'partial', created_at: `2026-01-0${id.length}` }) as unknown as Order;

beforeEach(() => {
  Object.values(api).forEach((f) => f.mockReset());
  Object.values(cache).forEach((f) => f.mockReset().mockResolvedValue(undefined));
  useAppStore.setState({ customers: [ZHAO, LI], orders: [order('o1', 'c1', 100, 40), order('o22', 'c1', 50, 50), order('o3', 'c2', 9, 0)], navParams: {} });
});
afterEach(cleanup);

const show = (page: JSX.Element, params: Record<string, string> = {}) => {
  useAppStore.setState({ navParams: params });
  return render(
    <>
      {page}
      <ToastHost />
    </>,
  );
};

describe.each([
  ['CustomerDetailPage', <CustomerDetailPage key="d" />],
  ['CustomerEditPage', <CustomerEditPage key="e" />],
])('%s with an unknown id', (_name, page) => {
  it('shows "客户不存在" and goes back to the customer list', () => {
    show(page, { id: 'missing' });
    expect(screen.getByText('客户不存在')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '返回客户列表' }));
    expect(useAppStore.getState().currentPage).toBe('customers');
  });
});

describe('CustomerDetailPage', () => {
  it('shows the customer’s finances as total minus paid', () => {
    show(<CustomerDetailPage />, { id: 'c1' });
    expect(screen.getByText('¥150.00')).toBeTruthy();
    expect(screen.getByText('¥90.00')).toBeTruthy();
    expect(screen.getByText('¥60.00')).toBeTruthy();
  });

  it('"新建订单" opens the billing form for this customer', () => {
    show(<CustomerDetailPage />, { id: 'c1' });
    fireEvent.click(screen.getByRole('button', { name: /新建订单/ }));
    expect(useAppStore.getState()).toMatchObject({ currentPage: 'order-create', navParams: { customerId: 'c1' } });
  });

  it('deletes only after the confirmation, on the service first and then in the cache and the list', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    api.deleteCustomer.mockResolvedValue({});
    show(<CustomerDetailPage />, { id: 'c1' });
    fireEvent.click(screen.getByRole('button', { name: /删除/ }));
    expect(api.deleteCustomer).not.toHaveBeenCalled();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /删除/ }));
    });
    expect(confirm).toHaveBeenCalledTimes(2);
    expect(cache.deleteCustomer).toHaveBeenCalledWith('c1');
    expect(useAppStore.getState().customers.map((c) => c.id)).toEqual(['c2']);
    expect(useAppStore.getState().currentPage).toBe('customers');
  });

  it('keeps everything when the service refuses the deletion', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    api.deleteCustomer.mockRejectedValue(new Error('客户有未结订单'));
    show(<CustomerDetailPage />, { id: 'c1' });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /删除/ }));
    });
    expect(screen.getByText('删除失败：客户有未结订单')).toBeTruthy();
    expect(cache.deleteCustomer).not.toHaveBeenCalled();
    expect(useAppStore.getState().customers).toHaveLength(2);
  });
});

describe('CustomerEditPage', () => {
  it('saves on the service, then in the cache and in place in the list', async () => {
    api.updateCustomer.mockResolvedValue({ id: 'c1', name: '赵大勇', phone: '135' });
    show(<CustomerEditPage />, { id: 'c1' });
    fireEvent.change(screen.getByDisplayValue('139'), { target: { value: '135' } });
    fireEvent.change(screen.getByDisplayValue('东关村'), { target: { value: '' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: '保存修改' }));
    });
    // An emptied field goes out as empty text; left out, the service would keep the old value.
    expect(api.updateCustomer).toHaveBeenCalledWith('c1', { name: '赵大勇', phone: '135', address: '', region: '邻县', notes: '' });
    const saved = useAppStore.getState().customers[0];
    expect(saved).toMatchObject({ id: 'c1', phone: '135', address: '', region: '邻县' });
    expect(cache.upsertCustomer).toHaveBeenCalledWith(saved);
    expect(useAppStore.getState()).toMatchObject({ currentPage: 'customer-detail', navParams: { id: 'c1' } });
  });
});

describe('CustomerEditPage with a region that is none of the five', () => {
  const save = async () => {
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: '保存修改' }));
    });
  };
  const choices = () => screen.getAllByRole('button').filter((b) => b.hasAttribute('aria-pressed'));
  const pressed = () => choices().filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.textContent);

  beforeEach(() => {
    useAppStore.setState({ customers: [{ ...LI, region: '寿光市' }] });
    api.updateCustomer.mockResolvedValue({});
  });

  it('shows the stored region as a chosen choice of its own and keeps it on save', async () => {
    show(<CustomerEditPage />, { id: 'c2' });
    expect(pressed()).toEqual(['寿光市']);
    await save();
    expect(api.updateCustomer).toHaveBeenCalledWith('c2', expect.objectContaining({ region: '寿光市' }));
  });

  it.each([
    ['another choice replaces it', ['邻县'], '邻县', ['邻县']],
    ['it can be chosen again after another', ['邻县', '寿光市'], '寿光市', ['寿光市']],
    ['choosing it again clears the region', ['寿光市'], '', []],
  ])('%s', async (_case, clicks, sent, shown) => {
    show(<CustomerEditPage />, { id: 'c2' });
    for (const region of clicks) fireEvent.click(screen.getByRole('button', { name: region }));
    expect(pressed()).toEqual(shown);
    await save();
    expect(api.updateCustomer).toHaveBeenCalledWith('c2', expect.objectContaining({ region: sent }));
  });

  it.each([
    ['a customer with one of the five', <CustomerEditPage key="e" />, { id: 'c1' }, ['邻县']],
    ['the create page', <CustomerCreatePage key="c" />, {}, []],
  ])('%s is offered only the five', (_case, page, params, chosen) => {
    useAppStore.setState({ customers: [ZHAO] });
    show(page, params);
    expect(choices().map((b) => b.textContent)).toEqual(['本地', '周边乡镇', '邻县', '外地', '其他']);
    expect(pressed()).toEqual(chosen);
  });
});

describe('CustomerListPage', () => {
  it('finds customers by name, phone or address and opens them', () => {
    show(<CustomerListPage />);
    fireEvent.change(screen.getByPlaceholderText('搜索姓名、电话或地址'), { target: { value: '东关' } });
    expect(screen.queryByText('李秀英')).toBeNull();
    fireEvent.click(screen.getByText('赵大勇'));
    expect(useAppStore.getState()).toMatchObject({ currentPage: 'customer-detail', navParams: { id: 'c1' } });
  });
});

describe('what a customer owes', () => {
  it('is reckoned in fen: debts paid to the fen show as settled, not as "待收 ¥0.00"', () => {
    useAppStore.setState({ orders: [order('o1', 'c1', 0.1, 0), order('o2', 'c1', 0.2, 0.3), order('o3', 'c2', 3.3, 1.1 * 3)] });
    show(<CustomerListPage />);
    expect(screen.getAllByText('已结清')).toHaveLength(2);
    expect(screen.queryByText(/待收/)).toBeNull();
  });
});
