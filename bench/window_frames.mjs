// Times a click in the real window: a real X click (xdotool) on an element,
// from the page's click listener to the first drawing into the window, as
// the X server reports it (DAMAGE, through `sorv-xtool keys <window>`), after
// the document shows the change the caller waits for. The part until that
// change was in the document is reported beside (script, with the style and
// layout that the page's own code asked for).
//
// Keys are timed with keyTimer of bench/lib/window-keys.mjs, which starts at
// the X key press itself; a click starts at its listener, a few ms after the
// X server had it.

import { spawn } from 'node:child_process';
import path from 'node:path';
import { createInterface } from 'node:readline';

import { BUILD_DIR } from '../e2e/gui/harness.mjs';

/** Defines window.__clicks in the page; every script below brings it along. Times are performance.now(). */
export const CLICK_TIMING = `
  if (!window.__clicks) {
    window.__clicks = {
      arm(done) {
        const state = { listener: null, dom: null };
        this.current = state;
        const observer = new MutationObserver(() => check());
        const check = () => {
          if (state.listener === null || state.dom !== null || !done()) return;
          state.dom = performance.now();
          observer.disconnect();
          window.removeEventListener('click', onClick, true);
        };
        const onClick = () => {
          if (state.listener !== null) return;
          state.listener = performance.now();
          queueMicrotask(check);
        };
        observer.observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
        window.addEventListener('click', onClick, true);
        return true;
      },
      taken() {
        const s = this.current;
        return s && s.dom !== null ? { listener: s.listener, dom: s.dom } : null;
      },
      box(element) {
        element.scrollIntoView({ block: 'center' });
        const r = element.getBoundingClientRect();
        return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };
      },
    };
  }`;

const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6;

export function clickTiming({ desktop, control, windowId }) {
  const run = (script) => control.evalJs(`${CLICK_TIMING}; ${script}`);
  // Only the rectangles drawn into the window: the helper is sent no keys.
  const helper = spawn(path.join(BUILD_DIR, 'sorv-xtool'), ['keys', String(windowId)], { env: desktop.env, stdio: ['pipe', 'pipe', 'inherit'] });
  const drawn = [];
  createInterface({ input: helper.stdout }).on('line', (line) => {
    const message = JSON.parse(line);
    if (message.damage !== undefined) drawn.push(message.damage);
  });
  let offset = null;
  // The page's clock against the monotonic one (which the helper reads): the quickest of a few round trips.
  const pageClock = async () => {
    let best = null;
    for (let i = 0; i < 12; i += 1) {
      const sent = monotonicMs();
      const page = await control.evalJs('return performance.now();');
      const back = monotonicMs();
      if (best === null || back - sent < best.trip) best = { trip: back - sent, offset: (sent + back) / 2 - (page + 0.5) };
    }
    return best.offset;
  };
  const timing = {
    /** A real X click (xdotool arguments after the move) in the middle of the element that `target` names. */
    async x(target, clickArgs = ['click', '1']) {
      const box = await run(`return window.__clicks.box(${target});`);
      const frame = await desktop.geometry(windowId);
      await desktop.x('xdotool', ['mousemove', String(frame.x + box.x), String(frame.y + box.y), ...clickArgs]);
    },
    /** A left click on the element, timed until `done` (the source of a function run in the page) holds. */
    async click(target, done, timeout = 120000) {
      offset ??= await pageClock();
      await run(`return window.__clicks.arm(${done});`);
      drawn.length = 0;
      await timing.x(target);
      const deadline = monotonicMs() + timeout;
      let taken = null;
      while (!(taken = await run('return window.__clicks.taken();'))) {
        if (monotonicMs() > deadline) throw new Error(`no change after a click on ${target}`);
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      // The page counts whole milliseconds: its change came within the millisecond after `dom`.
      const after = taken.dom + offset;
      let shown;
      while ((shown = drawn.find((t) => t >= after)) === undefined) {
        if (monotonicMs() > deadline) throw new Error(`the window was not drawn into after a click on ${target}`);
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
      return { ms: shown - (taken.listener + offset), script: taken.dom - taken.listener };
    },
    stop() {
      helper.stdin.end();
    },
  };
  return timing;
}
