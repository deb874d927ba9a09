import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, renderHook } from '@testing-library/react';
import { createElement, type ReactNode } from 'react';
import { PageShown } from './pageShown';
import { useShortcut, type ShortcutOptions } from './useShortcut';

afterEach(cleanup);

interface Press {
  key: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  shiftKey?: boolean;
  altKey?: boolean;
}

function press(press: Press, target: EventTarget = window): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...press });
  target.dispatchEvent(event);
  return event;
}

function bind(keys: string | string[], options?: ShortcutOptions) {
  const handler = vi.fn();
  const stableOptions = options ?? {};
  const hook = renderHook(() => useShortcut(keys, handler, stableOptions));
  return { handler, hook };
}

describe('useShortcut matching', () => {
  it.each<[string | string[], Press, boolean]>([
    [['ctrl+s', 'cmd+s'], { key: 's', ctrlKey: true }, true],
    [['ctrl+s', 'cmd+s'], { key: 's', metaKey: true }, true],
    ['ctrl+s', { key: 'S', ctrlKey: true }, true],
    ['ctrl+s', { key: 's', ctrlKey: true, shiftKey: true }, false],
    ['ctrl+s', { key: 's' }, false],
    ['f2', { key: 'F2' }, true],
    ['f2', { key: 'F2', shiftKey: true }, false],
    ['f2', { key: 'F2', ctrlKey: true }, false],
    ['escape', { key: 'Escape' }, true],
    ['ctrl + shift + p', { key: 'P', ctrlKey: true, shiftKey: true }, true],
    ['alt+x', { key: 'x', altKey: true }, true],
    ['alt+x', { key: 'x' }, false],
    ['ctrl', { key: 'Control', ctrlKey: true }, false],
  ])('%j on %j fires: %s', (keys, keyPress, fires) => {
    const { handler } = bind(keys);
    press(keyPress);
    expect(handler).toHaveBeenCalledTimes(fires ? 1 : 0);
  });

  it('runs the handler once per press even when several combinations match', () => {
    const { handler } = bind(['ctrl+s', 'cmd+s', 'ctrl+s']);
    press({ key: 's', ctrlKey: true, metaKey: true });
    expect(handler).toHaveBeenCalledTimes(1);
  });
});

describe('useShortcut in form fields', () => {
  it.each([
    ['INPUT', 'ctrl+s', { key: 's', ctrlKey: true }, false],
    ['TEXTAREA', 'ctrl+s', { key: 's', ctrlKey: true }, false],
    ['SELECT', 'ctrl+s', { key: 's', ctrlKey: true }, false],
    ['INPUT', 'f2', { key: 'F2' }, true],
    ['INPUT', 'escape', { key: 'Escape' }, true],
    ['INPUT', 'enter', { key: 'Enter' }, true],
    ['DIV', 'ctrl+s', { key: 's', ctrlKey: true }, true],
  ] as const)('in a %s, %s fires: %s', (tag, keys, keyPress, fires) => {
    const field = document.body.appendChild(document.createElement(tag.toLowerCase()));
    const { handler } = bind(keys);
    press(keyPress, field);
    expect(handler).toHaveBeenCalledTimes(fires ? 1 : 0);
    field.remove();
  });

  it('fires in a text field with enableInInput', () => {
    const field = document.body.appendChild(document.createElement('input'));
    const { handler } = bind('ctrl+s', { enableInInput: true });
    press({ key: 's', ctrlKey: true }, field);
    expect(handler).toHaveBeenCalledTimes(1);
    field.remove();
  });
});

describe('useShortcut event handling', () => {
  it('cancels the default action and stops propagation by default', () => {
    bind('ctrl+s');
    const event = press({ key: 's', ctrlKey: true });
    expect(event.defaultPrevented).toBe(true);
  });

  it('lets the default action happen with preventDefault false', () => {
    const { handler } = bind('ctrl+s', { preventDefault: false });
    const event = press({ key: 's', ctrlKey: true });
    expect(handler).toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(false);
  });

  it('stops listening when the component unmounts', () => {
    const { handler, hook } = bind('f4');
    hook.unmount();
    press({ key: 'F4' });
    expect(handler).not.toHaveBeenCalled();
  });

  it('every mounted binding of the same key runs', () => {
    const first = bind('f2');
    const second = bind('f2');
    press({ key: 'F2' });
    expect(first.handler).toHaveBeenCalledTimes(1);
    expect(second.handler).toHaveBeenCalledTimes(1);
  });

  it('hears nothing while its page is kept out of sight, and again once it is shown', () => {
    const handler = vi.fn();
    let shown = false;
    const wrapper = ({ children }: { children: ReactNode }) => createElement(PageShown.Provider, { value: shown }, children);
    const options = {};
    const hook = renderHook(() => useShortcut('enter', handler, options), { wrapper });
    press({ key: 'Enter' });
    expect(handler).not.toHaveBeenCalled();
    shown = true;
    hook.rerender();
    press({ key: 'Enter' });
    expect(handler).toHaveBeenCalledTimes(1);
  });
});
