// The window speaks the shop's language where the toolkit and the browser
// engine choose the words: the page's alert(), confirm() and prompt() are the
// application's dialogs, titled like its window with "确定" and "取消", and
// form validation speaks Chinese, on a desktop that runs in English.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { TITLE, startDesktop, waitFor } from './harness.mjs';

let desktop;
let control;
let ui;

before(async () => {
  desktop = await startDesktop();
  desktop.start({ binary: 'sorv-faulty', control: true, extraEnv: { LANG: 'en_US.UTF-8', LANGUAGE: 'en' } });
  control = await desktop.control();
  // The page waits while a dialog is open, and so does a script run in it:
  // the dialogs are looked at and answered over a connection of their own.
  ui = await desktop.control();
  await control.pageReady();
});

after(async () => {
  control?.close();
  ui?.close();
  await desktop?.stop();
});

// Runs `call` in the page; answers the dialog it opened (once it is on the
// screen) and the promise of what the call returns to the page.
async function openDialog(call) {
  const returned = control.evalJs(`return ${call}`);
  const [dialog] = await waitFor(async () => {
    const { dialogs } = await ui.send('dialogs');
    return dialogs.length ? dialogs : null;
  }, { what: 'the dialog' });
  return { dialog, returned };
}

describe('script dialogs', () => {
  const cases = [
    { name: 'alert', call: "alert('已保存')", buttons: ['确定'], press: '确定', value: null },
    { name: 'confirm, confirmed', call: "confirm('确定要删除客户“张三”吗？')", buttons: ['取消', '确定'], press: '确定', value: true },
    { name: 'confirm, cancelled', call: "confirm('确定退出登录？')", buttons: ['取消', '确定'], press: '取消', value: false },
    { name: 'prompt, confirmed', call: "prompt('数量', '12')", buttons: ['取消', '确定'], entry: '12', press: '确定', value: '12' },
    { name: 'prompt, cancelled', call: "prompt('数量', '12')", buttons: ['取消', '确定'], entry: '12', press: '取消', value: null },
  ];
  for (const c of cases) {
    test(`${c.name}: titled like the window, with Chinese buttons, answering the page`, async () => {
      const { dialog, returned } = await openDialog(c.call);
      assert.equal(dialog.title, TITLE);
      assert.deepEqual(dialog.buttons, c.buttons);
      assert.equal(dialog.entry, c.entry ?? null);
      assert.match(dialog.text, /[\u4e00-\u9fff]/);
      assert.deepEqual(await ui.send(`dialog-press ${c.press}`), { ok: true });
      assert.equal(await returned, c.value);
      assert.deepEqual((await ui.send('dialogs')).dialogs, []);
    });
  }

  test('a prompt takes what is typed, and Return confirms it', async () => {
    const { dialog, returned } = await openDialog("prompt('备注', '')");
    await desktop.x('xdotool', ['windowactivate', '--sync', String(dialog.xid)]);
    await desktop.x('xdotool', ['type', '--delay', '20', 'box 7']);
    await waitFor(async () => (await ui.send('dialogs')).dialogs[0]?.entry === 'box 7', { what: 'the typed text' });
    await desktop.x('xdotool', ['key', 'Return']);
    assert.equal(await returned, 'box 7');
  });

  test('Escape cancels a confirmation', async () => {
    const { dialog, returned } = await openDialog("confirm('确定要删除吗？')");
    await desktop.x('xdotool', ['windowactivate', '--sync', String(dialog.xid)]);
    await desktop.x('xdotool', ['key', 'Escape']);
    assert.equal(await returned, false);
  });
});

describe('what the engine says itself', () => {
  test('the page is told the language is zh-CN', async () => {
    assert.deepEqual(await control.evalJs('return [navigator.language, navigator.languages]'), ['zh-CN', ['zh-CN']]);
  });

  test('form validation messages are Chinese', async () => {
    const messages = await control.evalJs(`
      const field = (attributes) => Object.assign(document.createElement('input'), attributes);
      return {
        required: field({ required: true }).validationMessage,
        email: field({ type: 'email', value: 'shop' }).validationMessage,
        number: field({ type: 'number', min: 1, value: 0 }).validationMessage,
        pattern: field({ pattern: '[0-9]+', value: 'abc' }).validationMessage,
      };`);
    for (const [kind, message] of Object.entries(messages)) {
      assert.ok(message.length > 0, `${kind}: no message`);
      assert.match(message, /[\u4e00-\u9fff]/, `${kind}: "${message}"`);
    }
  });
});
