// Printing from the window: a frame's print() prints that frame's document,
// not the page around it. The test executable answers the print dialog itself
// and prints to print-1.pdf, print-2.pdf … in SORV_TEST_PRINT_PDF.

import assert from 'node:assert/strict';
import { mkdir, readdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { TITLE, printedText, startDesktop } from './harness.mjs';

let desktop;
let app;
let control;
let pdfDir;

// What the front end's printing does: a frame kept out of sight (far off
// screen at 1 × 1 px for the order documents, not shown at 0 × 0 px for the
// order list), the document written into it, the frame's print() later.
const PLACEMENTS = {
  offscreen: 'position:fixed;left:-10000px;top:-10000px;width:1px;height:1px;border:0',
  hidden: 'position:fixed;width:0;height:0;border:0;visibility:hidden',
};
const printInFrame = (html, placement) => `
  const frame = document.createElement('iframe');
  frame.style.cssText = ${JSON.stringify(PLACEMENTS[placement])};
  document.body.appendChild(frame);
  frame.contentDocument.open();
  frame.contentDocument.write(${JSON.stringify(html)});
  frame.contentDocument.close();
  setTimeout(() => { frame.contentWindow.focus(); frame.contentWindow.print(); setTimeout(() => frame.remove(), 1000); }, 400);
  return true;`;

const documentOf = (title, line) =>
  `<!DOCTYPE html><html><head><meta charset="UTF-8"><title>${title}</title></head>` +
  `<body><h1>${title}</h1><p>${line}</p></body></html>`;

before(async () => {
  desktop = await startDesktop();
  pdfDir = path.join(desktop.root, 'printed');
  await mkdir(pdfDir);
  app = desktop.start({ binary: 'sorv-faulty', control: true, extraEnv: { SORV_TEST_PRINT_PDF: pdfDir } });
  control = await desktop.control();
  await control.pageReady();
});

after(async () => {
  control?.close();
  await desktop?.stop();
});

test("each print() of a frame prints that frame's document into the next PDF", async () => {
  const printed = [
    { title: '订单列表', line: '张三 3F2A9C10 ¥120.00', placement: 'hidden' },
    { title: '送货单', line: 'DELIVERY 3f9a2c1b 欠款', placement: 'offscreen' },
  ];
  for (const [index, { title, line, placement }] of printed.entries()) {
    await control.evalJs(printInFrame(documentOf(title, line), placement));
    const text = await printedText(pdfDir, index + 1);
    assert.ok(text.includes(title), `print-${index + 1}.pdf holds "${title}":\n${text}`);
    assert.ok(text.includes(line), `print-${index + 1}.pdf holds "${line}":\n${text}`);
    // The page around the frame (the sign-in page) is not what was printed.
    assert.ok(!text.includes('邮箱登录'), `print-${index + 1}.pdf holds the page, not the frame:\n${text}`);
  }
  assert.deepEqual((await readdir(pdfDir)).sort(), ['print-1.pdf', 'print-2.pdf']);
});

test('the print dialog belongs to the window and is never left on screen', async () => {
  assert.match(app.output, new RegExp(`print: dialog for "${TITLE}" answered with the file printer`));
  const [main] = await desktop.windows();
  const others = (await desktop.managedWindows()).filter((w) => w.id !== main);
  assert.deepEqual(others, []);
  // The page goes on answering once the print has returned.
  assert.equal(await control.evalJs('return document.title'), TITLE);
});
