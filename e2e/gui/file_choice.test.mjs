// <input type="file"> in the window: the test executable answers the file
// chooser with SORV_TEST_FILE_CHOICE, so the page gets the chosen file as a
// user's choice would give it; the filter the chooser would have shown is
// written to standard error.

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startDesktop, waitFor } from './harness.mjs';

let desktop;
let app;
let control;
let chosen;
const picture = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52, 0xff, 0x00, 0x7f]);

before(async () => {
  desktop = await startDesktop();
  chosen = path.join(desktop.root, '货架照片.png');
  await writeFile(chosen, picture);
  app = desktop.start({ binary: 'sorv-faulty', control: true, extraEnv: { SORV_TEST_FILE_CHOICE: chosen } });
  control = await desktop.control();
  await control.pageReady();
});

after(async () => {
  control?.close();
  await desktop?.stop();
});

// Clicks a new file input and answers what its change event saw.
const chooseWith = (accept) => `
  const input = document.createElement('input');
  input.type = 'file';
  if (${JSON.stringify(accept)}) input.accept = ${JSON.stringify(accept)};
  document.body.appendChild(input);
  const changed = new Promise((resolve) => input.addEventListener('change', () => {
    const file = input.files[0];
    const reader = new FileReader();
    reader.onload = () => resolve({ count: input.files.length, name: file.name, size: file.size, type: file.type,
                                    bytes: Array.from(new Uint8Array(reader.result)) });
    reader.readAsArrayBuffer(file);
  }));
  input.click();
  const seen = await Promise.race([changed, new Promise((resolve) => setTimeout(() => resolve('no change event'), 12000))]);
  input.remove();
  return seen;`;

const cases = [
  { accept: 'image/*', filter: 'filter "图片" for image/*' },
  { accept: 'image/png,image/jpeg', filter: 'filter "图片" for image/png, image/jpeg' },
  { accept: 'application/pdf', filter: 'filter "application/pdf" for application/pdf' },
  { accept: '', filter: 'no filter' },
];

for (const { accept, filter } of cases) {
  test(`an input accepting ${accept || 'any file'} gets the chosen file; the chooser's filter: ${filter}`, async () => {
    const from = app.output.length;
    const seen = await control.evalJs(chooseWith(accept));
    assert.deepEqual(seen, {
      count: 1,
      name: '货架照片.png',
      size: picture.length,
      type: 'image/png',
      bytes: [...picture],
    });
    const logged = await waitFor(() => app.output.slice(from).match(/^file chooser: (.*), answered with (.*)$/m), {
      what: 'the file chooser line',
    });
    assert.deepEqual([logged[1], logged[2]], [filter, chosen]);
  });
}
