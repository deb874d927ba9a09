import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Modal } from './Modal';
import { PageShown } from './pageShown';

afterEach(cleanup);

function open(closeOnBackdrop: boolean) {
  const onClose = vi.fn();
  const view = render(
    // The page's container keeps the transform of its entrance animation.
    <div data-testid="page" style={{ transform: 'translateX(0) scale(1)' }}>
      <Modal title="加购商品" onClose={onClose} closeOnBackdrop={closeOnBackdrop} footer={<button type="button">取消</button>}>
        <input aria-label="数量" />
      </Modal>
    </div>,
  );
  return { onClose, view };
}

describe('Modal', () => {
  it.each([
    ['a click on the backdrop, when the dialog closes on it', true, () => fireEvent.click(screen.getByTestId('modal-backdrop')), true],
    ['a click on the backdrop, when the dialog keeps its inputs', false, () => fireEvent.click(screen.getByTestId('modal-backdrop')), false],
    ['a click inside the card', true, () => fireEvent.click(screen.getByLabelText('数量')), false],
    ['a click in the footer', true, () => fireEvent.click(screen.getByRole('button', { name: '取消' })), false],
    ['the cross', false, () => fireEvent.click(screen.getByRole('button', { name: '关闭' })), true],
    ['Escape, even in a field', false, () => fireEvent.keyDown(screen.getByLabelText('数量'), { key: 'Escape' }), true],
    ['another key', false, () => fireEvent.keyDown(screen.getByLabelText('数量'), { key: 'Enter' }), false],
  ])('%s closes it: %s', (_case, closeOnBackdrop, act, closes) => {
    const { onClose } = open(closeOnBackdrop);
    act();
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
  });

  it('is named by its title and stands outside the page, over the whole window', () => {
    open(false);
    const dialog = screen.getByRole('dialog', { name: '加购商品' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(screen.getByTestId('page').contains(dialog)).toBe(false);
    expect(screen.getByTestId('modal-backdrop').parentElement).toBe(document.body);
  });

  it('stops listening for Escape once closed', () => {
    const { onClose, view } = open(false);
    view.unmount();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });

  it('behind the sign-in page keeps what was typed out of sight and hears no Escape', () => {
    const onClose = vi.fn();
    const dialog = (shown: boolean) => (
      <PageShown.Provider value={shown}>
        <Modal title="退货" onClose={onClose}>
          <input aria-label="数量" />
        </Modal>
      </PageShown.Provider>
    );
    const view = render(dialog(true));
    fireEvent.change(screen.getByLabelText('数量'), { target: { value: '3' } });
    view.rerender(dialog(false));
    expect(screen.getByTestId('modal-backdrop').style.display).toBe('none');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    view.rerender(dialog(true));
    expect(screen.getByTestId('modal-backdrop').style.display).toBe('');
    expect((screen.getByLabelText('数量') as HTMLInputElement).value).toBe('3');
  });
});
