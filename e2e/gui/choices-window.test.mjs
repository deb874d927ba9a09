// The native drop-downs of the pages in the real window, in the dark and the
// light appearance: the closed choice and every option of its open list must
// be legible. The toolkit draws both, so what counts is a screenshot of the
// screen: in each piece, the text against the colour behind it.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { startStandin } from '../lib/standin.mjs';
import { startDesktop, waitFor } from './harness.mjs';
import { ownerOrders, pageHands } from './page-hands.mjs';

const execute = promisify(execFile);

// WCAG's level for large text; text that the user cannot read at all stays
// below 1.5.
const LEGIBLE = 3;

let standin;
let order;

before(async () => {
  standin = await startStandin();
  order = (await ownerOrders(standin.origin)).find((o) => o.customerName);
});

after(() => standin?.stop());

// The contrast ratio of two colours by their relative luminance.
function luminance([r, g, b]) {
  const channel = (c) => {
    const s = c / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
const contrast = (a, b) => {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
};

async function colourCounts(file, { x, y, width, height }) {
  const { stdout } = await execute('convert', [file, '-crop', `${width}x${height}+${x}+${y}`, '+repage', '-depth', '8', 'rgb:-'], {
    encoding: 'buffer',
    maxBuffer: 64 * 1024 * 1024,
  });
  const counts = new Map();
  for (let i = 0; i + 2 < stdout.length; i += 3) {
    const key = (stdout[i] << 16) | (stdout[i + 1] << 8) | stdout[i + 2];
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  return counts;
}

const distinctColours = async (file, piece) => (await colourCounts(file, piece)).size;

// The text's contrast in a piece of the screenshot: the commonest colour is
// what lies behind the text, the colour furthest from it the text itself.
async function textContrast(file, piece) {
  const counts = await colourCounts(file, piece);
  const rgb = (key) => [(key >> 16) & 255, (key >> 8) & 255, key & 255];
  const behind = rgb([...counts].sort((a, b) => b[1] - a[1])[0][0]);
  return Math.max(...[...counts.keys()].map((key) => contrast(behind, rgb(key))));
}

for (const mode of ['dark', 'light']) {
  describe(`the ${mode} appearance`, () => {
    let desktop;
    let control;
    let hands;
    let shots;
    let shot = 0;

    const screenshot = async () => {
      const file = path.join(shots, `screen-${++shot}.png`);
      await desktop.x('import', ['-window', 'root', file]);
      return file;
    };
    const topWindows = async () =>
      (await desktop.x('xwininfo', ['-root', '-children'])).split('\n').filter((l) => /^\s+0x/.test(l)).map((l) => l.trim().split(' ')[0]);

    // Checks the choice that `find` (a script answering the select element)
    // names: closed, then open with all of its options.
    async function checkChoice(find) {
      // A page that has just opened is still sliding in.
      await waitFor(() => control.evalJs(`const select = ${find};
        return document.getAnimations().every((a) => a.playState !== 'running' || !a.effect?.target?.contains?.(select));`), {
        what: 'the page to settle',
      });
      const box = await control.evalJs(`const select = ${find};
        select.scrollIntoView({ block: 'center' });
        const r = select.getBoundingClientRect();
        return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height), options: select.options.length };`);
      const [main] = await desktop.windows();
      const frame = await desktop.geometry(main);
      const onScreen = { x: frame.x + box.x, y: frame.y + box.y };

      // The closed choice: its text, left of the arrow and inside the border.
      const closed = await textContrast(await screenshot(), {
        x: onScreen.x + 8, y: onScreen.y + 8, width: box.width - 48, height: box.height - 16,
      });
      assert.ok(closed >= LEGIBLE, `the closed choice reads at a contrast of ${closed.toFixed(2)}`);

      const before = await topWindows();
      await desktop.x('xdotool', ['mousemove', String(onScreen.x + box.width / 2), String(onScreen.y + box.height / 2), 'click', '1']);
      const list = await waitFor(async () => {
        for (const id of (await topWindows()).filter((w) => !before.includes(w))) {
          const geometry = await desktop.geometry(id).catch(() => null);
          if (geometry?.viewable && geometry.height > box.options * 10) return { id, ...geometry };
        }
        return null;
      }, { what: 'the open list' });
      const inside = { x: list.x + 1, y: list.y + 1, width: list.width - 2, height: list.height - 2 };
      // Mapped is not yet drawn: wait for the options' text to show.
      const file = await waitFor(async () => {
        const taken = await screenshot();
        return (await distinctColours(taken, inside)) > 8 ? taken : null;
      }, { what: 'the open list drawn' });
      const row = (list.height - 2) / box.options;
      for (let i = 0; i < box.options; i++) {
        const option = await textContrast(file, {
          x: list.x + 1, y: Math.round(list.y + 1 + i * row), width: list.width - 2, height: Math.floor(row),
        });
        assert.ok(option >= LEGIBLE, `option ${i + 1} of ${box.options} reads at a contrast of ${option.toFixed(2)}`);
      }
      await desktop.x('xdotool', ['key', 'Escape']);
      await waitFor(async () => !(await topWindows()).includes(list.id), { what: 'the list to close' });
    }

    before(async () => {
      desktop = await startDesktop();
      shots = path.join(desktop.root, 'shots');
      await mkdir(shots);
      await mkdir(desktop.roamingDir, { recursive: true });
      await writeFile(path.join(desktop.roamingDir, 'settings.json'), JSON.stringify({ theme_mode: mode }, null, 2));
      desktop.start({ binary: 'sorv-faulty', control: true });
      control = await desktop.control();
      hands = pageHands(control);
      await control.pageReady();
      await hands.signIn();
      assert.equal(await control.evalJs("return document.documentElement.classList.contains('dark')"), mode === 'dark');
    });

    after(async () => {
      control?.close();
      await desktop?.stop();
    });

    test("the billing form's customer choice", async () => {
      await hands.click('[data-nav-id="orders"]');
      await hands.click('button', '新建订单');
      await waitFor(() => control.evalJs('return document.querySelector(\'select[aria-label="客户"]\')?.options.length > 1'), {
        what: 'the customer choice',
      });
      await checkChoice('document.querySelector(\'select[aria-label="客户"]\')');
    });

    test("the order detail page's status choice", async () => {
      await hands.openOrder(order);
      await checkChoice("[...document.querySelectorAll('label')].find((l) => l.textContent.includes('订单状态')).querySelector('select')");
    });
  });
}
