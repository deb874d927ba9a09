// The add form's picture in the real window: a click on the picture area
// opens the system's file chooser for images; the test executable answers it
// with a file (SORV_TEST_FILE_CHOICE), which the preview shows, and the
// product is saved with it through the window's own network stack.

import assert from 'node:assert/strict';
import { copyFile, mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { PHOTO, shopService } from '../lib/products.mjs';
import { startStandin } from '../lib/standin.mjs';
import { startDesktop, waitFor } from './harness.mjs';

let standin;
let desktop;
let app;
let control;
let chosen;

before(async () => {
  standin = await startStandin();
  const service = shopService(standin);
  const token = await service.signIn();
  desktop = await startDesktop();
  // Signed in as on an earlier day: the stored token is checked at start.
  await mkdir(desktop.roamingDir, { recursive: true });
  await writeFile(path.join(desktop.roamingDir, 'auth.json'), JSON.stringify({ token }, null, 2));
  chosen = path.join(desktop.root, '货架照片.png');
  await copyFile(PHOTO, chosen);
  app = desktop.start({ binary: 'sorv-faulty', control: true, extraEnv: { SORV_TEST_FILE_CHOICE: chosen } });
  control = await desktop.control();
  await control.pageReady();
});

after(async () => {
  control?.close();
  await desktop?.stop();
  await standin?.stop();
});

// Clicks the first element that matches the selector and holds the text; answers whether one did.
const click = (selector, text = '') => control.evalJs(`
  const found = [...document.querySelectorAll(${JSON.stringify(selector)})]
    .find((e) => e.textContent.includes(${JSON.stringify(text)}));
  found?.click();
  return Boolean(found);`);

const waitForPage = (heading) => waitFor(
  () => control.evalJs(`return [...document.querySelectorAll('h1')].some((h) => h.textContent === ${JSON.stringify(heading)})`),
  { what: `the page "${heading}"`, timeout: 20000 },
);

test('the picture area opens the image file chooser and the chosen picture fills the preview and is saved', async () => {
  await waitFor(() => click('[data-nav-id="products"]'), { what: 'the navigation column', timeout: 30000 });
  await waitForPage('商品管理');
  assert.ok(await click('button', '新增商品'));
  await waitForPage('新增商品');

  const from = app.output.length;
  assert.ok(await click('[data-testid="picture-area"]'));
  const logged = await waitFor(() => app.output.slice(from).match(/^file chooser: (.*), answered with (.*)$/m), {
    what: 'the file chooser',
  });
  assert.deepEqual([logged[1], logged[2]], ['filter "图片" for image/*', chosen]);

  const expected = `data:image/png;base64,${(await readFile(chosen)).toString('base64')}`;
  const preview = await waitFor(() => control.evalJs(`
    const img = document.querySelector('img[alt="商品图片预览"]');
    return img && img.complete && img.naturalWidth > 0 && { src: img.src, width: img.naturalWidth };`), {
    what: 'the preview',
  });
  assert.deepEqual(preview, { src: expected, width: 24 });

  assert.ok(await click('button', 'AI 识别商品信息'));
  await waitFor(() => control.evalJs(`return document.querySelector('input[name="name"]').value === '液体水溶肥'`), {
    what: 'the recognised name',
  });
  assert.ok(await click('button', '保存'));
  await waitForPage('商品管理');
  const saved = await waitFor(() => control.evalJs(`
    const card = document.querySelector('[data-product-id]');
    const img = card?.querySelector('img');
    return card?.textContent.includes('液体水溶肥') && img?.complete && img.naturalWidth > 0 && img.src;`), {
    what: 'the new product at the head of the list with its picture',
  });
  assert.match(saved, new RegExp(`^${standin.origin}/minio/cropvel-images/products/`));
});
