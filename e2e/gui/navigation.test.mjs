// The window never leaves the application's pages: files and links dragged
// onto it from outside (a drag source of the test's own, speaking XDND as a
// file manager does), and links and scripts that would go elsewhere, leave
// the page where it is with its bridge working. Links meant for the outside
// still open with the desktop's opener, and drag and drop inside the page
// still works.

import assert from 'node:assert/strict';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startDesktop, waitFor } from './harness.mjs';

let desktop;
let control;
let windowId;
let file;
let opened;

const PAGE = 'sorv://app/index.html';

// A bridge call from the page, as the front end makes them.
const BRIDGE_CALL = `
  const r = await fetch('/ipc/' + encodeURIComponent('plugin:path|join'), {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ paths: ['a', 'b'] }) });
  return [r.status, await r.json()];`;

async function stillOnThePage() {
  assert.equal((await control.state()).url, PAGE);
  assert.deepEqual(await control.evalJs(BRIDGE_CALL), [200, 'a/b']);
}

// Where an element of the page is, inside the window.
async function centreOf(selector) {
  return control.evalJs(`const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]`);
}

async function drop(kind, payload, at) {
  return desktop.xtool(['drop', windowId, kind, payload, ...(at ? at.map(String) : [])]);
}

async function fieldValues() {
  return control.evalJs("return [...document.querySelectorAll('input')].map((i) => i.value)");
}

before(async () => {
  desktop = await startDesktop();
  // The desktop's opener, as the program finds it on PATH: it notes what it
  // was asked to open.
  const bin = path.join(desktop.root, 'bin');
  opened = path.join(desktop.root, 'opened.txt');
  await mkdir(bin);
  await writeFile(path.join(bin, 'xdg-open'), `#!/bin/sh\necho "$1" >> '${opened}'\n`);
  await chmod(path.join(bin, 'xdg-open'), 0o755);
  await writeFile(opened, '');
  file = path.join(desktop.root, 'orders.txt');
  await writeFile(file, 'order list');
  desktop.start({ binary: 'sorv-faulty', control: true, extraEnv: { PATH: `${bin}:${process.env.PATH}` } });
  control = await desktop.control();
  await control.pageReady();
  [windowId] = await desktop.windows();
});

after(async () => {
  control?.close();
  await desktop?.stop();
});

describe('dropped from outside', () => {
  test('a file dropped on the page is refused and the page stays with its bridge', async () => {
    const result = await drop('file', file, [30, 30]);
    assert.equal(result.status, true, 'the window answered the drag');
    assert.equal(result.accepted, false);
    // The window refused the drop and has told the drag source it is done
    // with it: nothing was handed to the page.
    assert.equal(result.finished, true);
    await stillOnThePage();
  });

  test('a file dropped on a text field leaves the field as it was', async () => {
    const before = await fieldValues();
    assert.equal((await drop('file', file, await centreOf('input[type=email]'))).finished, true);
    assert.deepEqual(await fieldValues(), before);
    await stillOnThePage();
  });

  test('a link dropped on the page does not open it there', async () => {
    const result = await drop('url', 'https://example.com/', [30, 30]);
    assert.deepEqual([result.accepted, result.finished], [false, true]);
    await stillOnThePage();
  });

  test('text dropped on a text field lands in the field', async () => {
    await control.evalJs("document.querySelector('input[type=email]').value = ''; return true");
    const result = await drop('text', 'shop@example.com', await centreOf('input[type=email]'));
    assert.equal(result.accepted, true);
    await waitFor(async () => (await fieldValues()).includes('shop@example.com'), { what: 'the text in the field' });
    await stillOnThePage();
  });

  test("a page's own drop handler takes the drop", async () => {
    await control.evalJs(`window.__dropped = null;
      const zone = document.createElement('div');
      zone.id = 'drop-zone';
      zone.style.cssText = 'position:fixed;left:0;top:0;width:200px;height:200px;z-index:99999;background:#fff';
      zone.addEventListener('dragover', (e) => e.preventDefault());
      zone.addEventListener('drop', (e) => { e.preventDefault(); window.__dropped = [...e.dataTransfer.types]; });
      document.body.append(zone);
      return true`);
    const result = await drop('file', file, await centreOf('#drop-zone'));
    assert.equal(result.accepted, true);
    const types = await waitFor(() => control.evalJs('return window.__dropped'), { what: 'the drop' });
    assert.ok(types.includes('text/uri-list'), types.join(', '));
    await control.evalJs("document.getElementById('drop-zone').remove(); return true");
    await stillOnThePage();
  });

  test('a file field takes the dropped file', async () => {
    await control.evalJs(`window.__files = null;
      const input = Object.assign(document.createElement('input'), { type: 'file', id: 'file-field' });
      input.style.cssText = 'position:fixed;left:0;top:0;width:240px;height:60px;z-index:99999';
      input.addEventListener('change', () => { window.__files = [...input.files].map((f) => f.name); });
      document.body.append(input);
      return true`);
    const result = await drop('file', file, await centreOf('#file-field'));
    assert.equal(result.accepted, true);
    assert.deepEqual(await waitFor(() => control.evalJs('return window.__files'), { what: 'the file' }), ['orders.txt']);
    await control.evalJs("document.getElementById('file-field').remove(); return true");
    await stillOnThePage();
  });
});

describe('going elsewhere', () => {
  // Where the page is, is looked at once the engine is done with the address:
  // a web address gets a load that ends (refused or failed); a local file the
  // engine refuses to a page of another origin before any load, when it
  // carries out the scheduled navigation, so a later task of the page is enough.
  for (const [name, script, done] of [
    ['a script sets location to a web address', "location.href = 'https://example.com/'", 'load'],
    ['a script sets location to a local file', `location.href = 'file://${'/etc/hostname'}'`, 'refusal'],
    ['a plain link to a web address is followed', "const a = document.createElement('a'); a.href = 'https://example.com/'; document.body.append(a); a.click()", 'load'],
    ['a form is sent to a web address', "const f = document.createElement('form'); f.action = 'https://example.com/'; f.method = 'post'; document.body.append(f); f.submit()", 'load'],
  ]) {
    test(`${name}: the page stays`, async () => {
      const { loads } = await control.state();
      await control.evalJs(`${script}; await new Promise((next) => setTimeout(next)); return true`);
      if (done === 'load') await waitFor(async () => (await control.state()).loads > loads, { what: 'the load to end' });
      await stillOnThePage();
    });
  }

  test('links that the opener handles still open outside, with the desktop opener', async () => {
    await control.evalJs(`
      const blank = Object.assign(document.createElement('a'), { href: 'https://example.com/help', target: '_blank', textContent: 'help' });
      const plain = Object.assign(document.createElement('a'), { href: 'https://example.com/ctrl', textContent: 'ctrl' });
      document.body.append(blank, plain);
      blank.click();
      plain.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ctrlKey: true }));
      return true`);
    const lines = await waitFor(async () => {
      const seen = (await readFile(opened, 'utf8')).split('\n').filter(Boolean);
      return seen.length >= 2 ? seen : null;
    }, { what: 'the opener to be asked' });
    assert.deepEqual(lines.sort(), ['https://example.com/ctrl', 'https://example.com/help']);
    await stillOnThePage();
  });
});

describe('inside the page', () => {
  test('drag and drop between elements of the page still works, with the real mouse', async () => {
    await control.evalJs(`window.__moved = null; window.__seen = { over: 0, down: 0, dragging: 0, overTarget: 0 };
      const box = (id, left) => Object.assign(document.createElement('div'), { id, textContent: id });
      const from = box('drag-from'), to = box('drag-to');
      from.draggable = true;
      for (const [el, left] of [[from, 300], [to, 700]])
        el.style.cssText = 'position:fixed;top:300px;left:' + left + 'px;width:120px;height:80px;z-index:99999;background:#9cf';
      from.addEventListener('mousemove', () => window.__seen.over++);
      from.addEventListener('mousedown', () => window.__seen.down++);
      from.addEventListener('dragstart', (e) => { window.__seen.dragging++; e.dataTransfer.setData('text/plain', 'entry 3'); });
      to.addEventListener('dragover', (e) => { e.preventDefault(); window.__seen.overTarget++; });
      to.addEventListener('drop', (e) => { e.preventDefault(); window.__moved = e.dataTransfer.getData('text/plain'); });
      document.body.append(from, to);
      return true`);
    const [fx, fy] = await centreOf('#drag-from');
    const [tx, ty] = await centreOf('#drag-to');
    // As a hand does it, each step once the page has seen the one before:
    // the pointer over the source, the press, the drag begun, and the drag
    // over the target, before the release.
    const x = (args) => desktop.x('xdotool', args);
    const moveTo = (px, py) => x(['mousemove', '--window', windowId, String(Math.round(px)), String(Math.round(py))]);
    const seen = (what) => control.evalJs(`return window.__seen.${what}`);
    await waitFor(async () => {
      await moveTo(fx + 1, fy);
      await moveTo(fx, fy);
      return (await seen('over')) > 0;
    }, { what: 'the pointer over the source' });
    await x(['mousedown', '1']);
    await waitFor(async () => (await seen('down')) > 0, { what: 'the press on the source' });
    for (let step = 1; step <= 20 && (await seen('dragging')) === 0; step++) {
      await moveTo(fx + ((tx - fx) * step) / 20, fy + ((ty - fy) * step) / 20);
    }
    await waitFor(async () => (await seen('dragging')) > 0, { what: 'the drag to begin' });
    // The engine answers the drag source once per dragover; a second one seen
    // by the page means the answer to the first has reached the source.
    await waitFor(async () => {
      await moveTo(tx + 2, ty);
      await moveTo(tx, ty);
      return (await seen('overTarget')) >= 2;
    }, { what: 'the drag over the target' });
    await x(['mouseup', '1']);
    assert.equal(await waitFor(() => control.evalJs('return window.__moved'), { what: 'the drop inside the page' }), 'entry 3');
    await stillOnThePage();
  });
});
