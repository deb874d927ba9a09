import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { rowsToDraw, WindowedFlowList } from './WindowedFlowList';

describe('rowsToDraw', () => {
  // rows 0-3 of 40 px from 0, then one of 100 px, then 40 px again
  const tops = [0, 40, 80, 120, 160, 260, 300];
  const heights = [40, 40, 40, 40, 100, 40, 40];
  it.each([
    ['the stretch from the top', 0, 100, [], [0, 1, 2]],
    ['a row cut at the upper edge counts', 50, 130, [], [1, 2, 3]],
    ['a row ending at the edge does not', 40, 81, [], [1, 2]],
    ['the tall row alone', 170, 250, [], [4]],
    ['past the end', 400, 500, [], []],
    ['a row held for the focus comes in order', 0, 50, [5], [0, 1, 5]],
    ['a held row outside the list is ignored', 0, 50, [-1, 9], [0, 1]],
  ])('%s', (_case, from, to, extra, drawn) => {
    expect(rowsToDraw(tops, heights, from, to, extra)).toEqual(drawn);
  });
});

// jsdom lays nothing out: the scroller shows 300 px, the list stands at its top, each row is as high as its
// data-h says, rows are 8 px apart, and the list is as high as its children and gaps.
const VIEW = 300;
const GAP = 8;
const listHeight = (list: Element) =>
  [...list.children].reduce((sum, child) => sum + heightOf(child as HTMLElement), 0) + GAP * Math.max(0, list.children.length - 1);
function heightOf(element: HTMLElement): number {
  if (element.tagName === 'UL') return listHeight(element);
  if (element.hasAttribute('data-flow-spacer')) return Number.parseFloat(element.style.height);
  return Number(element.dataset.h ?? 0);
}

beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const scroller = this.closest<HTMLElement>('[data-scroller]');
    const top = this.tagName === 'UL' && scroller ? -scroller.scrollTop : 0;
    const height = heightOf(this);
    return { top, bottom: top + height, left: 0, right: 0, width: 0, height, x: 0, y: top, toJSON: () => ({}) } as DOMRect;
  });
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return heightOf(this);
  });
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return 'scroller' in this.dataset ? VIEW : 0;
  });
  const computed = window.getComputedStyle.bind(window);
  const overridden = (style: CSSStyleDeclaration, values: Record<string, string>) =>
    new Proxy(style, {
      get: (target, key) => {
        if (typeof key === 'string' && key in values) return values[key];
        const value: unknown = Reflect.get(target, key);
        return typeof value === 'function' ? value.bind(target) : value;
      },
    });
  vi.spyOn(window, 'getComputedStyle').mockImplementation((element: Element) => {
    const style = computed(element);
    if (element.tagName === 'UL') return overridden(style, { rowGap: `${GAP}px` });
    if ((element as HTMLElement).dataset.scroller !== undefined) return overridden(style, { overflowY: 'auto' });
    return style;
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

interface Line {
  id: string;
  h: number;
}
const lines = (count: number, tall: Record<number, number> = {}): Line[] =>
  Array.from({ length: count }, (_, i) => ({ id: `l${i}`, h: tall[i] ?? 40 }));

function draw(items: Line[]) {
  const view = render(
    <div data-scroller="">
      <WindowedFlowList items={items} rowKey={(l) => l.id} estimate={40} overscan={100} label="行"
        renderRow={(l) => <li data-h={l.h}><input aria-label={l.id} /></li>} footer={<li data-h={30}>合计</li>} />
    </div>,
  );
  const list = view.getByRole('list', { name: '行' });
  const drawn = () => [...list.querySelectorAll('input')].map((input) => input.getAttribute('aria-label'));
  const scrollTo = (top: number) => act(() => {
    const scroller = view.container.querySelector<HTMLElement>('[data-scroller]')!;
    scroller.scrollTop = top;
    fireEvent.scroll(scroller);
  });
  return { view, list, drawn, scrollTo };
}

describe('WindowedFlowList', () => {
  it('draws every row of a short list, and the footer after them', () => {
    const { list, drawn } = draw(lines(3));
    expect(drawn()).toEqual(['l0', 'l1', 'l2']);
    expect(list.querySelectorAll('[data-flow-spacer]')).toHaveLength(0);
    expect(list.lastElementChild?.textContent).toBe('合计');
  });

  it('draws the rows in sight and beyond its edges; the spacers keep the whole list as high as with every row drawn', () => {
    const { list, drawn } = draw(lines(100));
    // 300 px in sight and 100 px beyond: rows of 40 px, 8 px apart
    expect(drawn()).toEqual(['l0', 'l1', 'l2', 'l3', 'l4', 'l5', 'l6', 'l7', 'l8']);
    expect(listHeight(list)).toBe(100 * 40 + 99 * GAP + GAP + 30);
    expect(list.lastElementChild?.textContent).toBe('合计');
  });

  it('follows the scroller, and a row that turned out taller moves only the rows after it', () => {
    const { list, drawn, scrollTo } = draw(lines(100, { 50: 120 }));
    scrollTo(48 * 50);
    expect(drawn()).toContain('l50');
    expect(drawn()).not.toContain('l0');
    expect(listHeight(list)).toBe(99 * 40 + 120 + 99 * GAP + GAP + 30);
    const spacerAbove = list.querySelector<HTMLElement>('[data-flow-spacer]')!;
    const firstDrawn = Number(drawn()[0]!.slice(1));
    expect(Number.parseFloat(spacerAbove.style.height)).toBe(firstDrawn * 48 - GAP);
  });

  it('keeps the row that holds the focus while it is scrolled away', () => {
    const { view, drawn, scrollTo } = draw(lines(100));
    act(() => view.getByLabelText('l2').focus());
    scrollTo(60 * 48);
    expect(drawn()).toContain('l2');
    expect(drawn()).toContain('l60');
    expect(document.activeElement?.getAttribute('aria-label')).toBe('l2');
  });
});
