import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Spinner } from './Spinner';
import { toast } from './toast';
import { ToastHost } from './ToastHost';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const shown = () => Array.from(document.querySelectorAll('[data-toast-type]')).map((el) => el.textContent);

describe('toasts', () => {
  it('drops a toast sent before any host is mounted', () => {
    toast('lost');
    render(<ToastHost />);
    expect(shown()).toEqual([]);
  });

  it('shows an info toast when no type is given', () => {
    render(<ToastHost />);
    act(() => toast('请输入客户姓名'));
    expect(document.querySelector('[data-toast-type]')?.getAttribute('data-toast-type')).toBe('info');
  });

  it('stacks in call order and removes each toast 3500 ms after its own call', () => {
    render(<ToastHost />);
    act(() => toast('一', 'success'));
    act(() => vi.advanceTimersByTime(1000));
    act(() => toast('二', 'error'));
    act(() => vi.advanceTimersByTime(1000));
    act(() => toast('三', 'info'));
    expect(shown()).toEqual(['一', '二', '三']);

    act(() => vi.advanceTimersByTime(1499));
    expect(shown()).toEqual(['一', '二', '三']);
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toEqual(['二', '三']);
    act(() => vi.advanceTimersByTime(1000));
    expect(shown()).toEqual(['三']);
    act(() => vi.advanceTimersByTime(1000));
    expect(document.body.textContent).toBe('');
  });

  it('closing one toast leaves the others on their own timers', () => {
    render(<ToastHost />);
    act(() => toast('甲'));
    act(() => vi.advanceTimersByTime(2000));
    act(() => toast('乙'));
    act(() => {
      fireEvent.click(screen.getAllByRole('button', { name: '关闭' })[1]);
    });
    expect(shown()).toEqual(['甲']);
    act(() => vi.advanceTimersByTime(1500));
    expect(shown()).toEqual([]);
  });

  it('does not merge equal messages', () => {
    render(<ToastHost />);
    act(() => {
      toast('保存失败：x', 'error');
      toast('保存失败：x', 'error');
    });
    expect(shown()).toEqual(['保存失败：x', '保存失败：x']);
  });
});

describe('Spinner', () => {
  it('shows only the ring without a message, 64 px at size lg', () => {
    vi.useRealTimers();
    render(<Spinner size="lg" />);
    const ring = screen.getByTestId('spinner-ring');
    expect(ring.className).toContain('h-16');
    expect(screen.getByRole('status').textContent).toBe('');
  });
});
