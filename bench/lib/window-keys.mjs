// Keystrokes timed in the real window: a private X server, the test
// executable (sorv-faulty) with its control socket, the stand-in seeded with
// a shop's lists, a signed-in owner, and keys sent as real X key events
// (xdotool, through XTEST, to the window that holds the input focus).
//
// A keystroke is timed in the page, from its keydown (the event's timeStamp,
// which the engine takes from the X event's time) to the end of the first
// frame that shows the change the caller waits for: the change is seen, a
// requestAnimationFrame callback runs before that frame's style, layout and
// paint, and a task posted from it runs once the frame is painted.
//
//   const shop = await openShopWindow({ products: 10000, orders: 10000, customers: 2000 });
//   try {
//     await shop.hands.click('[data-nav-id="orders"]');
//     await shop.keys.focus('input[placeholder="搜索客户、备注..."]');
//     const t = await shop.keys.press('1', changeOf('document.querySelector("h1 + p").textContent'));
//     // t.ms: keydown to the frame painted; t.seen: keydown to the change in the document
//     const all = await shop.keys.series(['1', '2', 'BackSpace', 'BackSpace'], changeOf(...), { rounds: 13 });
//     console.log(figureLine('order list search', all));
//   } finally {
//     await shop.stop();
//   }
//
// Run a benchmark that uses it in a network namespace of its own, as the
// stand-in listens on the service's port:
//   unshare -n sh -c 'ip link set lo up && exec node bench/x.mjs'

import { execFile } from 'node:child_process';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { startDesktop, waitFor } from '../../e2e/gui/harness.mjs';
import { pageHands } from '../../e2e/gui/page-hands.mjs';
import { startStandin } from '../../e2e/lib/standin.mjs';

const run = promisify(execFile);

// Installed once per page load. Written without line comments: the control
// socket takes the script as one line.
const TIMER = `
  if (!window.__keyTimer) {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const afterPaint = (then) => { const channel = new MessageChannel(); channel.port1.onmessage = then; channel.port2.postMessage(0); };
    const timer = {
      armed: null,
      async arm(snapshotBody, untilBody) {
        /* the frames of the keystroke before are done and the page is idle, as between a user's keys */
        await frame(); await frame();
        const before = new Function(snapshotBody)();
        const until = new Function('before', untilBody);
        let resolve;
        const done = new Promise((r) => { resolve = r; });
        this.armed = { before, until, resolve, done, down: null, key: null, handler: null, settled: false };
        return before;
      },
      watch(armed) {
        let observer = null;
        const finish = (seen, inFrame) => {
          armed.settled = true;
          observer?.disconnect();
          const painted = (frameAt) => afterPaint(() => armed.resolve({
            ok: true, key: armed.key, down: armed.down, handler: armed.handler - armed.down,
            seen: seen - armed.down, frame: frameAt - armed.down, ms: performance.now() - armed.down,
          }));
          if (inFrame) painted(performance.now());
          else requestAnimationFrame(() => painted(performance.now()));
        };
        const check = (inFrame) => {
          if (armed.settled) return;
          let met = false;
          try { met = Boolean(armed.until(armed.before)); } catch (error) { armed.settled = true; observer?.disconnect(); armed.resolve({ ok: false, error: String(error) }); return; }
          if (met) finish(performance.now(), inFrame);
        };
        observer = new MutationObserver(() => check(false));
        observer.observe(document.documentElement, { subtree: true, childList: true, characterData: true, attributes: true });
        const everyFrame = () => { if (armed.settled) return; check(true); requestAnimationFrame(everyFrame); };
        queueMicrotask(() => check(false));
        requestAnimationFrame(everyFrame);
      },
      async result(timeout) {
        const armed = this.armed;
        if (!armed) return { ok: false, error: 'not armed' };
        const late = new Promise((resolve) => setTimeout(() => resolve({
          ok: false, error: armed.down === null ? 'no keydown reached the page' : 'the change did not come',
          key: armed.key, focus: document.activeElement?.outerHTML?.slice(0, 120), hasFocus: document.hasFocus(),
        }), timeout));
        const answer = await Promise.race([armed.done, late]);
        armed.settled = true;
        this.armed = null;
        return answer;
      },
    };
    window.addEventListener('keydown', (event) => {
      const armed = timer.armed;
      if (!armed || armed.down !== null) return;
      armed.down = event.timeStamp;
      armed.handler = performance.now();
      armed.key = event.key;
      timer.watch(armed);
    }, true);
    window.__keyTimer = timer;
  }`;

/**
 * A condition for press(): the value of `expression` in the page differs from
 * what it was before the key. Good for a list whose text or count a keystroke
 * changes.
 */
export function changeOf(expression) {
  return { snapshot: `return (${expression});`, until: `return (${expression}) !== before;` };
}

/**
 * Times keys in the window of `desktop` whose page `control` drives.
 *
 *   press(key, { until, snapshot, timeout })
 *     key:      an X key name as xdotool takes it ('1', 'k', 'BackSpace', 'ctrl+a')
 *     snapshot: body of a function run in the page just before the key; its value is `before`
 *     until:    body of a function of `before` run in the page after the keydown, on each
 *               change of the document and each frame, until it answers something truthy
 *   Answers { ms, seen, frame, handler, key } (ms from the keydown: to the painted frame,
 *   to the change seen, to the frame's start, to the first keydown listener).
 */
export function keyTimer({ desktop, control, windowId }) {
  const keys = {
    /** Gives the window the X input focus and the page's focus to the element `selector` finds. */
    async focus(selector) {
      await desktop.x('xdotool', ['windowactivate', '--sync', windowId]).catch(() => {});
      await waitFor(
        () => control.evalJs(`const e = document.querySelector(${JSON.stringify(selector)}); if (!e) return false;
          e.focus(); return document.activeElement === e && document.hasFocus();`),
        { what: `the focus in ${selector}` },
      );
    },
    async press(key, { until, snapshot = 'return null;', timeout = 10000 }) {
      await control.evalJs(`${TIMER}; await window.__keyTimer.arm(${JSON.stringify(snapshot)}, ${JSON.stringify(until)}); return true;`);
      await desktop.x('xdotool', ['key', key]);
      const answer = await control.evalJs(`return await window.__keyTimer.result(${timeout});`);
      if (!answer.ok) throw new Error(`key ${key}: ${answer.error} (${JSON.stringify(answer)})`);
      return answer;
    },
    /** Presses `sequence` `rounds` times over, each key with the same condition (or `conditionOf(key, i)`); answers every timing. */
    async series(sequence, condition, { rounds = 1 } = {}) {
      const timings = [];
      for (let round = 0; round < rounds; round += 1) {
        for (let i = 0; i < sequence.length; i += 1) {
          const wanted = typeof condition === 'function' ? condition(sequence[i], i) : condition;
          timings.push(await keys.press(sequence[i], wanted));
        }
      }
      return timings;
    },
  };
  return keys;
}

// ---- a shop's window, signed in --------------------------------------------

// The cache file as another program reads it: the time of the pull written last.
async function cacheSynced(file) {
  const query = "SELECT value AS synced FROM sync_meta WHERE key='last_synced_at'";
  const out = await run('sqlite3', ['-json', file, query]).then((r) => r.stdout, () => '');
  return JSON.parse(out || '[{}]')[0]?.synced ?? null;
}

/**
 * The stand-in seeded with `shop` ({ products, orders, customers }), the real
 * window signed in as the owner, the pull written back into the cache and the
 * page quiet. Answers { desktop, standin, control, hands, app, windowId, keys, stop }.
 */
export async function openShopWindow(shop, { extraEnv = {} } = {}) {
  const standin = await startStandin();
  let desktop;
  try {
    await standin.control.seed(shop);
    desktop = await startDesktop();
    const app = desktop.start({ binary: 'sorv-faulty', control: true, extraEnv });
    const control = await desktop.control();
    await control.pageReady();
    const hands = pageHands(control);
    await hands.signIn();
    const db = path.join(desktop.roamingDir, 'sorv.db');
    await waitFor(() => cacheSynced(db), { what: 'the pull written into the cache', timeout: 300000, interval: 250 });
    await pageQuiet(control);
    const [windowId] = await waitFor(async () => {
      const found = await desktop.windows();
      return found.length > 0 && found;
    }, { what: 'the window' });
    const opened = { desktop, standin, control, hands, app, windowId };
    opened.keys = keyTimer(opened);
    opened.stop = async () => {
      control.close();
      await desktop.stop();
      await standin.stop();
    };
    return opened;
  } catch (error) {
    await desktop?.stop();
    await standin.stop();
    throw error;
  }
}

/** Waits until the page has drawn frames without a long gap for `quietMs` (at most `timeout` ms). */
export async function pageQuiet(control, { quietMs = 1000, gapMs = 50, timeout = 60000 } = {}) {
  const quiet = await control.send(`eval-js ${`
    const started = performance.now();
    let since = performance.now(), last = since;
    while (performance.now() - since < ${quietMs}) {
      if (performance.now() - started > ${timeout}) return false;
      const now = await new Promise((resolve) => requestAnimationFrame(resolve));
      if (now - last > ${gapMs}) since = now;
      last = now;
    }
    return true;`.replace(/\n/g, ' ')}`, timeout + 5000);
  if (!quiet.ok) throw new Error(quiet.error);
  return quiet.value;
}

// ---- figures --------------------------------------------------------------

const sortedOf = (values) => [...values].sort((a, b) => a - b);
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];

/** Median, p90 and max of timings (press() answers, or plain numbers) in ms. */
export function summarize(timings, field = 'ms') {
  const values = sortedOf(timings.map((t) => (typeof t === 'number' ? t : t[field])));
  return { count: values.length, median: quantile(values, 0.5), p90: quantile(values, 0.9), max: values[values.length - 1] };
}

/** One printed line: "<label>  median / p90 / max ms over n keystrokes", with the change-seen median beside it. */
export function figureLine(label, timings, { target } = {}) {
  const painted = summarize(timings);
  const seen = timings.length && typeof timings[0] === 'object' ? summarize(timings, 'seen') : null;
  const f = (v) => v.toFixed(1);
  return `  ${label.padEnd(42)} ${f(painted.median)} / ${f(painted.p90)} / ${f(painted.max)} ms (median / p90 / max of ${painted.count})` +
    (seen ? `; change seen at ${f(seen.median)} median` : '') + (target ? `   target ${target}` : '');
}

/** "load average 1.23 0.98 0.75 on 8 cores" */
export function loadLine() {
  return `load average ${loadavg().map((l) => l.toFixed(2)).join(' ')} on ${cpus().length} cores`;
}
