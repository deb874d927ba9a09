// The order documents in the real window: each of the three prints through the
// toolkit's print dialog (the test executable prints to PDF files) and reads
// back from the PDF as the text it printed, and each is saved as a PNG into
// the Download folder under its own name.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { serviceClient, startStandin } from '../lib/standin.mjs';
import { NOTE_PRINTED_TEXT, characters, printedText, startDesktop, waitFor } from './harness.mjs';
import { OWNER, pageHands } from './page-hands.mjs';

const DOCUMENTS = [
  { title: '销售凭证', print: '打印小票', prefix: '销售凭证' },
  { title: '送货单', print: '打印单据', prefix: '送货单' },
  { title: '对账单', print: '打印账单', prefix: '对账单' },
];

let standin;
let desktop;
let control;
let pdfDir;
let downloads;
let order;

let hands;
const ui = (call) => hands.run(call);
const until = (call, what, timeout) => hands.until(call, what, timeout);
const click = (selector, text) => hands.click(selector, text);

async function openPrintDialog() {
  await click('button', '打印');
  await until('has("PRINT OR EXPORT")', 'the print dialog');
}

const pngWidth = (bytes) => bytes.readUInt32BE(16);

// Ideographs that fonts may draw with the glyphs of look-alike radicals (户
// ⼾, 玉 ⽟, 日 ⽇, 长 ⻓, 门 ⻔): the order is made for a customer whose record
// holds them, so that every document prints them.
async function orderForSunYumei() {
  const call = serviceClient(standin.origin);
  const { accessToken: token } = await call('POST', '/auth/login', { body: OWNER });
  const customer = await call('POST', '/customers', {
    token,
    body: { name: '孙玉梅', phone: '13900000021', address: '日照市长门镇玉泉路', region: '其他' },
  });
  const [product] = (await call('GET', '/products', { token })).products;
  const created = await call('POST', '/orders', {
    token,
    body: {
      customer_id: customer.id, status: 'pending', payment_status: 'partial', total_amount: 36, paid_amount: 10,
      notes: '送货入户，日落前到',
      items: [{ product_id: product.id, product_name: product.name, quantity: 2, unit_price: 18, cost_price: 12, subtotal: 36 }],
    },
  });
  return { ...created, customerName: customer.name };
}

before(async () => {
  standin = await startStandin();
  order = await orderForSunYumei();
  desktop = await startDesktop();
  pdfDir = path.join(desktop.root, 'printed');
  downloads = path.join(desktop.env.HOME, 'Downloads');
  await mkdir(pdfDir);
  desktop.start({ binary: 'sorv-faulty', control: true, extraEnv: { SORV_TEST_PRINT_PDF: pdfDir } });
  control = await desktop.control();
  hands = pageHands(control);
  await control.pageReady();
  await hands.signIn();
  await hands.openOrder(order);
});

after(async () => {
  control?.close();
  await desktop?.stop();
  await standin?.stop();
});

describe('printing', () => {
  test('each document reads back from its PDF as the text it printed', async () => {
    await control.evalJs(NOTE_PRINTED_TEXT);
    for (const [index, doc] of DOCUMENTS.entries()) {
      await openPrintDialog();
      await click('button', doc.print);
      // A print closes the dialog.
      await until('lacks("PRINT OR EXPORT")', 'the dialog to close');
      const text = await printedText(pdfDir, index + 1);
      const printed = await control.evalJs(`return window.__printedText[${index}]`);
      for (const value of [doc.title, order.customerName, order.orderNumber, '客户', '日期'])
        assert.ok(printed.includes(value), `the ${doc.title} prints "${value}":\n${printed}`);
      assert.equal(characters(text), characters(printed), `print-${index + 1}.pdf reads back as printed:\n${text}`);
    }
    assert.deepEqual((await readdir(pdfDir)).sort(), ['print-1.pdf', 'print-2.pdf', 'print-3.pdf']);
  });
});

describe('saving as an image', () => {
  before(async () => {
    // Notes the laid-out width of each container the export renders.
    await control.evalJs(`window.__exportWidths = [];
      new MutationObserver((records) => { for (const r of records) for (const n of r.addedNodes)
        if (n instanceof HTMLElement && n.style.top === '-9999px') window.__exportWidths.push(n.getBoundingClientRect().width); })
        .observe(document.body, { childList: true }); return true;`);
    await openPrintDialog();
  });

  test('each document lands in the Download folder as a PNG twice its container’s width', async () => {
    for (const [index, doc] of DOCUMENTS.entries()) {
      const name = `${doc.prefix}-${order.id.slice(0, 8)}.png`;
      await until(`find('[data-testid="document-card"]', ${JSON.stringify(doc.title === '对账单' ? '财务对账单' : doc.title)}).querySelectorAll('button')[1].disabled === false`, 'the image buttons');
      const clicked = await ui(`find('[data-testid="document-card"]', ${JSON.stringify(doc.title === '对账单' ? '财务对账单' : doc.title)}).querySelectorAll('button')[1].click() ?? true`);
      assert.equal(clicked, true);
      const file = path.join(downloads, name);
      await waitFor(() => existsSync(file), { what: name, timeout: 30000 });
      const bytes = await waitFor(async () => {
        const b = await readFile(file);
        return b.length > 24 && b.subarray(-8).toString('latin1').includes('IEND') ? b : null;
      }, { what: `${name} complete` });
      assert.deepEqual([...bytes.subarray(1, 4)].map((c) => String.fromCharCode(c)).join(''), 'PNG');
      const widths = await control.evalJs('return window.__exportWidths');
      assert.equal(widths.length, index + 1);
      assert.equal(pngWidth(bytes), widths[index] * 2, `${name} is twice the container's ${widths[index]} px`);
      await until('has("图片已生成并开始下载")', 'the success toast');
      // An export leaves the dialog open.
      assert.equal(await ui('has("PRINT OR EXPORT")'), true);
    }
  });

  test('a second export of the same document is saved beside the first with " (1)"', async () => {
    const name = `送货单-${order.id.slice(0, 8)}`;
    await until('find(\'[data-testid="document-card"]\', "送货单").querySelectorAll("button")[1].disabled === false', 'the buttons');
    await ui('find(\'[data-testid="document-card"]\', "送货单").querySelectorAll("button")[1].click() ?? true');
    const second = path.join(downloads, `${name} (1).png`);
    await waitFor(() => existsSync(second), { what: `${name} (1).png`, timeout: 30000 });
    const listing = (await readdir(downloads)).filter((f) => f.startsWith(name)).sort();
    assert.deepEqual(listing, [`${name} (1).png`, `${name}.png`]);
  });
});
