import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { DeliveryTask } from '../core/api/types';
import { useAppStore } from '../core/state/appStore';
import { DeliveryTaskDetailPage } from './DeliveryTaskDetailPage';

const api = vi.hoisted(() => ({ getDeliveryTask: vi.fn() }));
vi.mock('../core/api/client', () => ({ apiClient: api, getImageUrl: () => '' }));

const task = (id: string, task_number: string) =>
  ({ id, task_number, order_ids: '[]', priority: 'normal', status: 'completed', created_at: 0, updated_at: 0 }) as unknown as DeliveryTask;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

beforeEach(() => {
  api.getDeliveryTask.mockReset();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  useAppStore.setState({ orders: [], currentPage: 'delivery-task-detail', navParams: { id: 't1' } });
});
afterEach(cleanup);

describe('DeliveryTaskDetailPage', () => {
  it('loads the task of the id, and again when the id changes, dropping an answer for the id it left', async () => {
    const first = deferred<DeliveryTask>();
    api.getDeliveryTask.mockImplementation((id: string) => (id === 't1' ? first.promise : Promise.resolve(task('t2', 'DT0002'))));
    render(<DeliveryTaskDetailPage />);
    act(() => useAppStore.setState({ navParams: { id: 't2' } }));
    expect(await screen.findByText('DT0002')).toBeTruthy();
    await act(async () => first.resolve(task('t1', 'DT0001')));
    expect(screen.queryByText('DT0001')).toBeNull();
    expect(api.getDeliveryTask.mock.calls).toEqual([['t1'], ['t2']]);
  });

  it.each([
    ['the service does not know the task', () => Promise.reject(new Error('配送任务不存在'))],
    ['the answer holds no task', () => Promise.resolve(task('', ''))],
  ])('shows the missing view when %s, whose button opens the delivery page', async (_case, answer) => {
    api.getDeliveryTask.mockImplementation(answer);
    render(<DeliveryTaskDetailPage />);
    expect(await screen.findByText('配送任务不存在')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '返回配送管理' }));
    expect(useAppStore.getState().currentPage).toBe('delivery');
  });
});
