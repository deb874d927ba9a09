// Printing a whole HTML document from a frame of its own, so that neither the
// page's style sheet nor its layout reaches the paper. The order list and the
// order and batch documents all print this way; they differ only in how the
// frame is kept out of sight and in how long it is given before and after the
// print dialog.

export interface PrintFrameOptions {
  /** "offscreen": a 1 × 1 px frame far outside the window; "hidden": a frame that is not displayed. */
  placement: 'offscreen' | 'hidden';
  /** Delay between writing the document and opening the print dialog. */
  printAfterMs: number;
  /** Delay between opening the print dialog and removing the frame. */
  removeAfterMs: number;
}

const PLACEMENT_STYLES: Record<PrintFrameOptions['placement'], Partial<CSSStyleDeclaration>> = {
  offscreen: { position: 'fixed', left: '-10000px', top: '-10000px', width: '1px', height: '1px', border: '0' },
  hidden: { position: 'fixed', width: '0', height: '0', border: '0', visibility: 'hidden' },
};

/**
 * Writes `html` into a new frame and opens the frame's print dialog. Reports
 * nothing: a frame without a document is removed at once, and an error of the
 * print dialog is ignored.
 */
export function printInFrame(html: string, { placement, printAfterMs, removeAfterMs }: PrintFrameOptions): void {
  const frame = document.createElement('iframe');
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  Object.assign(frame.style, PLACEMENT_STYLES[placement]);
  document.body.appendChild(frame);

  const doc = frame.contentDocument ?? frame.contentWindow?.document;
  if (!doc) {
    frame.remove();
    return;
  }
  doc.open();
  doc.write(html);
  doc.close();

  const print = () => {
    try {
      frame.contentWindow?.focus();
      frame.contentWindow?.print();
    } catch {
      // The print dialog's own failure is not the user's business here.
    }
    window.setTimeout(() => frame.remove(), removeAfterMs);
  };
  if (printAfterMs > 0) window.setTimeout(print, printAfterMs);
  else print();
}
