import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ContextMenu, contextMenuPosition, type ContextMenuItem } from './ContextMenu';

afterEach(cleanup);

describe('contextMenuPosition', () => {
  const WINDOW = { innerWidth: 1280, innerHeight: 800 };
  it.each([
    ['in the open: at the pointer', 300, 200, 4, { left: 300, top: 200 }],
    ['near the right edge: 200 px kept free', 1250, 200, 4, { left: 1080, top: 200 }],
    ['near the bottom: room for 4 entries and the frame (4 × 44 + 16)', 300, 790, 4, { left: 300, top: 608 }],
    ['in the bottom right corner', 1279, 799, 4, { left: 1080, top: 608 }],
    ['exactly at the limits: unchanged', 1080, 608, 4, { left: 1080, top: 608 }],
    ['a longer menu moves up further', 300, 790, 6, { left: 300, top: 520 }],
    ['a one-entry menu at the bottom edge', 10, 800, 1, { left: 10, top: 740 }],
  ])('%s', (_case, x, y, entries, position) => {
    expect(contextMenuPosition(x, y, entries, WINDOW)).toEqual(position);
  });
});

describe('ContextMenu', () => {
  const setup = (items: ContextMenuItem[]) => {
    const onClose = vi.fn();
    render(
      <div>
        <p>outside</p>
        <ContextMenu x={10} y={10} items={items} onClose={onClose} />
      </div>,
    );
    return onClose;
  };

  it('runs an entry’s action and then closes', () => {
    const calls: string[] = [];
    const onClose = vi.fn(() => calls.push('close'));
    render(<ContextMenu x={0} y={0} items={[{ label: '打印订单', onClick: () => calls.push('print') }]} onClose={onClose} />);
    fireEvent.click(screen.getByRole('menuitem', { name: '打印订单' }));
    expect(calls).toEqual(['print', 'close']);
  });

  it('does nothing for a disabled entry, and draws a divider as a rule only', () => {
    const action = vi.fn();
    const onClose = setup([{ label: '编辑订单', disabled: true, onClick: action }, { label: 'x', divider: true }]);
    fireEvent.click(screen.getByRole('menuitem', { name: '编辑订单' }));
    expect([action.mock.calls.length, onClose.mock.calls.length]).toEqual([0, 0]);
    expect(screen.getAllByRole('separator')).toHaveLength(1);
    expect(screen.queryByText('x')).toBeNull();
  });

  it.each([
    ['a press outside', () => fireEvent.pointerDown(screen.getByText('outside')), 1],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' }), 1],
    ['a press inside', () => fireEvent.pointerDown(screen.getByRole('menu')), 0],
    ['another key', () => fireEvent.keyDown(window, { key: 'a' }), 0],
  ])('%s closes it %d times', (_case, act, times) => {
    const onClose = setup([{ label: '删除订单', danger: true }]);
    act();
    expect(onClose).toHaveBeenCalledTimes(times);
  });

  it('keeps the browser’s own menu off itself', () => {
    setup([{ label: '删除订单' }]);
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    screen.getByRole('menu').dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});
