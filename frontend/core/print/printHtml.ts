import { printInFrame } from './printInFrame';

/**
 * Prints a whole HTML document through the browser view's print dialog. The
 * frame is given 400 ms to lay the document out (pictures included) before the
 * dialog opens, and a second after it before it goes.
 */
export function printHtml(html: string): void {
  printInFrame(html, { placement: 'offscreen', printAfterMs: 400, removeAfterMs: 1000 });
}
