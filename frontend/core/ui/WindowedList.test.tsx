import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { rowsInSight, WindowedList } from './WindowedList';

describe('rowsInSight', () => {
  // count, row height, top of the part in sight below the list's top, its height, overscan → first, end
  it.each([
    ['an empty list', 0, 50, 0, 500, 6, 0, 0],
    ['the list below the top of the view', 1000, 50, -100, 500, 0, 0, 8],
    ['the start of the list, with overscan', 1000, 50, 0, 500, 6, 0, 16],
    ['the middle, rows cut at both edges', 1000, 50, 1025, 500, 2, 18, 33],
    ['the end: never past the last row', 1000, 50, 49800, 500, 6, 990, 1000],
    ['scrolled past the end', 10, 50, 5000, 500, 6, 10, 10],
    ['a list shorter than the view', 3, 50, 0, 500, 6, 0, 3],
    ['no height known yet', 100, 50, 0, 0, 0, 0, 0],
    ['a row height of nothing', 100, 0, 0, 500, 6, 0, 0],
  ])('%s', (_case, count, rowHeight, top, height, overscan, first, end) => {
    expect(rowsInSight(count, rowHeight, top, height, overscan)).toEqual({ first, end });
  });
});

// jsdom lays nothing out: the scroller reports a 500 px view and the list stands 100 px below its top.
const VIEW = 500;
const LIST_OFFSET = 100;
const ROW = 50;

beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const scroller = this.closest<HTMLElement>('[data-scroller]');
    const top = this.tagName === 'UL' && scroller ? LIST_OFFSET - scroller.scrollTop : 0;
    return { top, bottom: top, left: 0, right: 0, width: 0, height: 0, x: 0, y: top, toJSON: () => ({}) } as DOMRect;
  });
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return 'scroller' in this.dataset ? VIEW : 0;
  });
});
afterEach(cleanup);

const NAMES = Array.from({ length: 1000 }, (_, i) => `客户${i}`);

function mount(items: readonly string[] = NAMES) {
  const view = render(<Page items={items} />);
  const scroller = view.container.querySelector<HTMLElement>('[data-scroller]')!;
  const drawn = () => [...view.container.querySelectorAll('li')].map((li) => Number(li.dataset.rowIndex));
  const row = (i: number) => view.container.querySelector<HTMLElement>(`[data-row-index="${i}"] [role="button"]`)!;
  const scrollTo = (top: number) =>
    act(() => {
      scroller.scrollTop = top;
      scroller.dispatchEvent(new Event('scroll'));
    });
  return { ...view, scroller, drawn, row, scrollTo };
}

function Page({ items }: { items: readonly string[] }) {
  return (
    <div data-scroller="" style={{ overflowY: 'auto' }}>
      <WindowedList
        items={items}
        rowHeight={ROW}
        overscan={2}
        renderRow={(name) => (
          <div role="button" tabIndex={0}>
            {name}
          </div>
        )}
      />
    </div>
  );
}

const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i);

describe('WindowedList', () => {
  it('draws only the rows in sight, at their places, in a list as tall as all rows', () => {
    const { drawn, container } = mount();
    // 400 px of the list are in sight below its 100 px offset: rows 0-7, and 2 more.
    expect(drawn()).toEqual(range(0, 10));
    const list = container.querySelector('ul')!;
    expect(list.style.height).toBe(`${1000 * ROW}px`);
    const third = container.querySelector<HTMLElement>('[data-row-index="3"]')!;
    expect([third.style.top, third.style.height]).toEqual(['150px', '50px']);
    expect([third.getAttribute('aria-posinset'), third.getAttribute('aria-setsize')]).toEqual(['4', '1000']);
  });

  it('follows the scrolling of the element around it', () => {
    const { drawn, scrollTo, row } = mount();
    scrollTo(20100); // the list's row 400 is at the top of the view
    expect(drawn()).toEqual(range(398, 412));
    expect(row(405).textContent).toBe('客户405');
    scrollTo(1000 * ROW + LIST_OFFSET - VIEW); // as far as the browser lets it go
    expect(drawn()).toEqual(range(988, 1000));
  });

  it('draws a shorter list when the items change', () => {
    const { drawn, rerender } = mount();
    rerender(<Page items={NAMES.slice(0, 3)} />);
    expect(drawn()).toEqual([0, 1, 2]);
    rerender(<Page items={[]} />);
    expect(drawn()).toEqual([]);
  });

  it('updates the drawn rows in place when the items change, instead of building them again', () => {
    const { rerender, row } = mount();
    const first = row(0);
    rerender(<Page items={NAMES.filter((n) => n.endsWith('7'))} />);
    expect(row(0)).toBe(first);
    expect(row(0).textContent).toBe('客户7');
  });

  it('keeps the focused row in the document while it is scrolled out of sight', () => {
    const { drawn, scrollTo, row } = mount();
    row(3).focus();
    fireEvent.focus(row(3));
    scrollTo(20100);
    expect(drawn()).toContain(3);
    expect(document.activeElement).toBe(row(3));
  });

  // At scroll position 0 rows 0-9 are drawn; at 25000, rows 496-509.
  it.each([
    ['ArrowDown', {}, 0, 4, 5],
    ['ArrowUp', {}, 0, 4, 3],
    ['ArrowUp', {}, 0, 0, 0],
    ['End', {}, 0, 4, 999],
    ['Home', {}, 25000, 500, 0],
    ['Tab', {}, 0, 9, 10],
    ['Tab', { shiftKey: true }, 25000, 496, 495],
  ] as const)('%s %j at scroll position %i from row %i moves the focus to row %i, drawing it first', (key, modifiers, top, from, to) => {
    const view = mount();
    view.scrollTo(top);
    view.row(from).focus();
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers });
    act(() => {
      view.row(from).dispatchEvent(event);
    });
    expect(event.defaultPrevented).toBe(true);
    expect(view.drawn()).toContain(to);
    expect(document.activeElement).toBe(view.row(to));
  });

  it('leaves Tab to the browser while the next row is drawn, and at the last row', () => {
    const view = mount(NAMES.slice(0, 5));
    for (const from of [1, 4]) {
      const event = new KeyboardEvent('keydown', { key: 'Tab', bubbles: true, cancelable: true });
      view.row(from).dispatchEvent(event);
      expect(event.defaultPrevented).toBe(false);
    }
  });
});
