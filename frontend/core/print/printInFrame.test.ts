// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { printInFrame } from './printInFrame';

const frames = () => Array.from(document.querySelectorAll('iframe'));

describe('printInFrame', () => {
  let printed: string[];

  beforeEach(() => {
    vi.useFakeTimers();
    printed = [];
    // jsdom has no print dialog: record which document the frame's window would print.
    vi.spyOn(HTMLIFrameElement.prototype, 'contentWindow', 'get').mockImplementation(function (this: HTMLIFrameElement) {
      const frame = this;
      return {
        document: frame.contentDocument,
        focus: () => undefined,
        print: () => printed.push(frame.contentDocument?.title ?? ''),
      } as unknown as Window;
    });
  });

  afterEach(() => {
    vi.useRealTimers();
    frames().forEach((frame) => frame.remove());
  });

  const doc = '<!DOCTYPE html><html><head><title>送货单</title></head><body><p>x</p></body></html>';

  it.each([
    { placement: 'offscreen' as const, printAfterMs: 400, removeAfterMs: 1000 },
    { placement: 'hidden' as const, printAfterMs: 0, removeAfterMs: 2000 },
  ])('prints the written document after $printAfterMs ms and removes the frame $removeAfterMs ms later ($placement)', ({ placement, printAfterMs, removeAfterMs }) => {
    printInFrame(doc, { placement, printAfterMs, removeAfterMs });
    expect(frames()).toHaveLength(1);
    expect(frames()[0].contentDocument?.title).toBe('送货单');

    if (printAfterMs > 0) {
      expect(printed).toEqual([]);
      vi.advanceTimersByTime(printAfterMs - 1);
      expect(printed).toEqual([]);
      vi.advanceTimersByTime(1);
    }
    expect(printed).toEqual(['送货单']);

    vi.advanceTimersByTime(removeAfterMs - 1);
    expect(frames()).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(frames()).toHaveLength(0);
  });

  it('keeps the frame out of sight', () => {
    printInFrame(doc, { placement: 'offscreen', printAfterMs: 400, removeAfterMs: 1000 });
    const style = frames()[0].style;
    expect([style.width, style.height, style.left]).toEqual(['1px', '1px', '-10000px']);
  });

  it('ignores a failing print dialog and still removes the frame', () => {
    vi.spyOn(HTMLIFrameElement.prototype, 'contentWindow', 'get').mockReturnValue({
      focus: () => undefined,
      print: () => {
        throw new Error('no printer');
      },
    } as unknown as Window);
    expect(() => printInFrame(doc, { placement: 'offscreen', printAfterMs: 400, removeAfterMs: 1000 })).not.toThrow();
    expect(() => vi.advanceTimersByTime(400)).not.toThrow();
    vi.advanceTimersByTime(1000);
    expect(frames()).toHaveLength(0);
  });

  it('removes a frame that has no document at once and prints nothing', () => {
    vi.spyOn(HTMLIFrameElement.prototype, 'contentDocument', 'get').mockReturnValue(null);
    vi.spyOn(HTMLIFrameElement.prototype, 'contentWindow', 'get').mockReturnValue(null);
    printInFrame(doc, { placement: 'offscreen', printAfterMs: 400, removeAfterMs: 1000 });
    expect(frames()).toHaveLength(0);
    vi.advanceTimersByTime(5000);
    expect(printed).toEqual([]);
  });
});
