// The toolkit's own dialogs as the shipped program shows them: the print
// dialog of a frame's print() and the file chooser of <input type="file">
// open as modal dialogs of the main window, and closing them gives the page
// its turn back. (The test settings that answer them stay unset here.)

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startDesktop, waitFor } from './harness.mjs';

let desktop;
let control;
let mainId;

before(async () => {
  desktop = await startDesktop();
  desktop.start({ binary: 'sorv-faulty', control: true });
  control = await desktop.control();
  await control.pageReady();
  [mainId] = await desktop.windows();
});

after(async () => {
  control?.close();
  await desktop?.stop();
});

async function dialogOpenedBy(script) {
  // The script's answer waits for the dialog only where the page is blocked
  // (print), so it is not awaited here.
  const answered = control.evalJs(script);
  const dialog = await waitFor(async () => (await desktop.managedWindows()).find((w) => w.id !== mainId), {
    what: 'a dialog',
  });
  return { dialog, answered };
}

// Keys sent to a window directly are marked as synthetic and ignored by the
// toolkit; the dialog gets the focus and the key goes where the focus is.
async function dismiss(dialog) {
  await desktop.x('xdotool', ['windowactivate', '--sync', dialog.id]).catch(() => {});
  await desktop.x('xdotool', ['key', 'Escape']);
  await waitFor(async () => !(await desktop.managedWindows()).some((w) => w.id === dialog.id), {
    what: 'the dialog to close',
  });
}

const cases = [
  {
    name: "a frame's print()",
    script: `const frame = document.createElement('iframe'); document.body.appendChild(frame);
      frame.contentDocument.write('<h1>打印测试</h1>'); frame.contentDocument.close();
      frame.contentWindow.print(); frame.remove(); return 'printed'`,
    title: /./,
    afterwards: 'printed',
  },
  {
    name: 'an image input',
    script: `const input = document.createElement('input'); input.type = 'file'; input.accept = 'image/*';
      document.body.appendChild(input); input.click(); return 'asked'`,
    title: /^选择图片$/,
    afterwards: 'asked',
  },
  {
    name: 'an input for any file',
    script: `const input = document.createElement('input'); input.type = 'file';
      document.body.appendChild(input); input.click(); return 'asked'`,
    title: /^选择文件$/,
    afterwards: 'asked',
  },
];

for (const { name, script, title, afterwards } of cases) {
  test(`${name} opens a modal dialog of the main window`, async () => {
    const { dialog, answered } = await dialogOpenedBy(script);
    assert.equal(dialog.parent, mainId, `${dialog.name} belongs to the main window`);
    assert.equal(dialog.modal, true);
    assert.match(dialog.name, title);
    await dismiss(dialog);
    assert.equal(await answered, afterwards);
    assert.equal(await control.evalJs('return 1 + 1'), 2);
  });
}
