// The order list in the real window: the printed list comes out of the
// toolkit's printing (as PDF files through the test executable's
// SORV_TEST_PRINT_PDF), and the question before a deletion is a dialog of the
// window whose "取消" sends nothing.

import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { ownerApi } from '../lib/orders.mjs';
import { startStandin } from '../lib/standin.mjs';
import { NOTE_PRINTED_TEXT, TITLE, characters, printedText, startDesktop, waitFor } from './harness.mjs';

let desktop;
let standin;
let service;
let control;
let pdfDir;

// Runs `fn(arg)` in the window's page and answers its value. `fn` must be
// self-contained and free of line comments (the control takes one line).
const inPage = (fn, arg) => control.evalJs(`return (${fn.toString()})(${JSON.stringify(arg ?? null)});`);

async function signIn({ email, password }) {
  await waitFor(() => inPage(() => Boolean(document.querySelector('input[placeholder="邮箱地址"]'))), {
    what: 'the sign-in form', timeout: 30000,
  });
  await inPage(({ email: e, password: p }) => {
    const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    for (const [placeholder, value] of [['邮箱地址', e], ['密码（至少 6 位）', p]]) {
      const input = document.querySelector(`input[placeholder="${placeholder}"]`);
      set.call(input, value);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    }
    [...document.querySelectorAll('button')].find((b) => b.textContent.includes('邮箱登录')).click();
  }, { email, password });
  await waitFor(() => inPage(() => /上次同步/.test(document.body.innerText)), { what: 'the first pull', timeout: 30000 });
}

async function openOrderList() {
  await inPage(() => document.querySelector('[data-nav-id="orders"]').click());
  await waitFor(() => inPage(() => document.querySelectorAll('[data-order-id]').length > 0), { what: 'the order cards' });
}

// A right click on the order's card, then a click on the menu entry once the
// menu shows it. The entry's action may open a modal dialog, which holds the
// page's script until it is answered, so the click comes after this script
// has answered.
function chooseFromMenu(orderId, entry) {
  return inPage(({ id, label }) => {
    const card = document.querySelector(`[data-order-id="${id}"]`);
    const box = card.getBoundingClientRect();
    card.dispatchEvent(new MouseEvent('contextmenu', {
      bubbles: true, cancelable: true, button: 2, clientX: box.left + 40, clientY: box.top + 20,
    }));
    const choose = () => {
      const item = [...document.querySelectorAll('[role="menuitem"]')].find((b) => b.textContent === label);
      if (item) item.click();
      else setTimeout(choose, 20);
    };
    setTimeout(choose);
    return true;
  }, { id: orderId, label: entry });
}

before(async () => {
  standin = await startStandin();
  service = ownerApi(standin);
  await service.signIn();
  desktop = await startDesktop();
  pdfDir = path.join(desktop.root, 'printed');
  await mkdir(pdfDir);
  desktop.start({ binary: 'sorv-faulty', control: true, extraEnv: { SORV_TEST_PRINT_PDF: pdfDir } });
  control = await desktop.control();
  await control.pageReady();
  await signIn({ email: 'owner@sorv.test', password: 'sorv1234' });
  await openOrderList();
});

after(async () => {
  control?.close();
  await desktop?.stop();
  await standin?.stop();
});

const sampleOrder = async (customerName, status) =>
  (await service.orders()).find((o) => o.customerName === customerName && o.status === status);

test('"打印订单" prints the order list through the window’s printing', async () => {
  const order = await sampleOrder('陈志强', 'CONFIRMED');
  await control.evalJs(NOTE_PRINTED_TEXT);
  await chooseFromMenu(order.id, '打印订单');
  const text = await printedText(pdfDir, 1);
  assert.match(text, /订单列表（共 1 条）/);
  assert.match(text, /陈志强/);
  assert.match(text, new RegExp(order.id.slice(0, 8).toUpperCase()));
  assert.match(text, new RegExp(`¥${order.totalAmount.toFixed(2)}`));
  // Its column "客户" among the rest: the PDF's text is what was printed.
  const printed = await control.evalJs('return window.__printedText[0]');
  assert.equal(characters(text), characters(printed), `the printed list reads back as printed:\n${text}`);
});

test('the question before a deletion is a dialog of the window, and "取消" sends nothing', async () => {
  const order = await sampleOrder('陈志强', 'CONFIRMED');
  await standin.control.clearRequests();
  await chooseFromMenu(order.id, '删除订单');
  const [dialog] = await waitFor(async () => {
    const { dialogs } = await control.send('dialogs');
    return dialogs.length > 0 && dialogs;
  }, { what: 'the question' });
  assert.equal(dialog.title, TITLE);
  assert.match(dialog.text, /确定删除订单？客户：陈志强/);
  assert.ok(dialog.buttons.includes('确定') && dialog.buttons.includes('取消'), JSON.stringify(dialog.buttons));

  assert.equal((await control.send('dialog-press 取消')).ok, true);
  await waitFor(async () => (await control.send('dialogs')).dialogs.length === 0, { what: 'the dialog to close' });
  // A pull asked for after the answer takes the road a deletion would have
  // taken, later: once the stand-in has the pull, it would have the deletion.
  const earlier = (await standin.control.requests()).length;
  await inPage(() => [...document.querySelectorAll('button')].find((b) => /^(上次同步 |点击同步数据)/.test(b.textContent)).click());
  await waitFor(async () => (await standin.control.requests()).slice(earlier).some((r) => r.method === 'GET' && r.path === '/api/orders'),
    { what: 'the pull asked for after the answer' });
  assert.equal(await inPage((id) => Boolean(document.querySelector(`[data-order-id="${id}"]`)), order.id), true);
  const deletes = (await standin.control.requests()).filter((r) => r.method === 'DELETE');
  assert.deepEqual(deletes, []);
  assert.equal((await service.order(order.id)).id, order.id);
});
