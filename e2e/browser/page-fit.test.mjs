// The sign-in page at the window's sizes, and the font that draws its
// Chinese text.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser } from '../lib/browser.mjs';
import { signInForm } from '../lib/session.mjs';
import { startShell } from '../lib/shell.mjs';

let shell;
before(async () => {
  shell = await startShell();
});
after(() => shell?.stop());

async function signInPage(t, viewport) {
  const browser = await launchBrowser({ viewport });
  t.after(() => browser.close());
  const page = await browser.page();
  await page.goto(shell.url);
  await signInForm(page).submitSignIn.waitFor();
  return page;
}

// The window's minimum size, its first size, and larger ones.
const SIZES = [
  [1024, 680],
  [1280, 800],
  [1600, 1000],
  [1920, 1080],
];

for (const [width, height] of SIZES) {
  test(`the sign-in page fits ${width} × ${height} without sideways scrolling`, async (t) => {
    const page = await signInPage(t, { width, height });
    for (const mode of ['登录', '注册']) {
      await page.getByRole('tab', { name: mode, exact: true }).click();
      const wide = await page.evaluate(() =>
        [...document.querySelectorAll('*')]
          .filter((el) => el.scrollWidth > el.clientWidth && getComputedStyle(el).overflowX !== 'hidden'
            && getComputedStyle(el).overflowX !== 'visible')
          .map((el) => `${el.tagName}.${el.className} ${el.scrollWidth}>${el.clientWidth}`),
      );
      assert.deepEqual(wide, [], `${mode}: nothing scrolls sideways`);
      const doc = await page.evaluate(() => ({
        scroll: document.scrollingElement.scrollWidth,
        inner: window.innerWidth,
      }));
      assert.ok(doc.scroll <= doc.inner, `${mode}: the document is ${doc.scroll} wide in ${doc.inner}`);
    }
  });
}

test('the sign-in heading is drawn in the CJK font the style sheet names', async (t) => {
  const page = await signInPage(t, { width: 1280, height: 800 });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const { root } = await cdp.send('DOM.getDocument');
  const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: 'h1' });
  const heading = await page.locator('h1').textContent();
  assert.equal(heading, 'Sorv农资商户');
  const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
  const cjk = fonts.find((font) => /Noto Sans CJK SC/.test(font.familyName));
  assert.ok(cjk, `fonts used: ${JSON.stringify(fonts)}`);
  assert.ok(cjk.glyphCount >= 4, 'the four Chinese characters come from it');
  const family = await page.locator('h1').evaluate((el) => getComputedStyle(el).fontFamily);
  const names = family.split(',').map((name) => name.trim().replace(/^"|"$/g, ''));
  assert.ok(names.indexOf('Noto Sans CJK SC') >= 0 && names.indexOf('Noto Sans CJK SC') < names.indexOf('system-ui'),
    `the stack names the CJK font ahead of the generic families: ${family}`);
});
