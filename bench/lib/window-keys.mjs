// Keystrokes timed in the real window: a private X server, the test
// executable (sorv-faulty) with its control socket, the stand-in seeded with
// a shop's lists, a signed-in owner, and keys sent as real X key events
// (XTEST, through the project's X helper `sorv-xtool keys`, to the window
// that holds the input focus).
//
// A keystroke is timed from the moment its X key press went to the server
// (the helper reads the monotonic clock, which the page's performance.now()
// also runs on) to the first drawing into the window, as the X server
// reports it, after the page's document shows the change the caller waits
// for: the frame that puts the change on the screen.
//
// Two page-side marks were tried as the ends and are only reported beside:
// - the keydown's event.timeStamp as the start: this engine stamps an X key
//   event 3-20 ms later than the press, often later than the keydown
//   listener itself runs;
// - a timer set from the next requestAnimationFrame as the end: with
//   compositing off this engine paints a change as soon as the task that
//   made it ends, and runs the animation callbacks on their own 60 Hz beat,
//   so that mark lands up to a frame after the paint.
//
//   const shop = await openShopWindow({ products: 10000, orders: 10000, customers: 2000 });
//   try {
//     await shop.hands.click('[data-nav-id="orders"]');
//     await shop.keys.focus('input[placeholder="搜索客户、备注..."]');
//     const t = await shop.keys.press('1', changeOf('document.querySelector("header p").textContent'));
//     // t.ms: key press to the change drawn into the window; t.listener, t.seen: to the
//     // keydown listener, to the change in the document
//     const all = await shop.keys.series(['1', '2', 'BackSpace', 'BackSpace'], changeOf(...), { rounds: 13 });
//     console.log(figureLine('order list search', all));
//   } finally {
//     await shop.stop();
//   }
//
// keyTimer({ desktop, control, windowId }) gives the same press() and
// series() for a window a benchmark started itself.
//
// Run a benchmark that uses it in a network namespace of its own, as the
// stand-in listens on the service's port:
//   unshare -n sh -c 'ip link set lo up && exec node bench/x.mjs'

import { execFile, spawn } from 'node:child_process';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';

import { BUILD_DIR, startDesktop, waitFor } from '../../e2e/gui/harness.mjs';
import { OWNER, pageHands } from '../../e2e/gui/page-hands.mjs';
import { startStandin } from '../../e2e/lib/standin.mjs';

const run = promisify(execFile);

// Installed once per page load. Written without line comments: the control
// socket takes the script as one line. Times are the page's performance.now().
const TIMER = `
  if (!window.__keyTimer) {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    /* a timer set in a frame's animation callback fires once that frame is painted; a MessageChannel
       message would not do: this engine delivers it some 25 ms late */
    const afterPaint = (then) => setTimeout(then, 0);
    const timer = {
      armed: null,
      async arm(snapshotBody, untilBody) {
        /* the frames of the key before are done and the page is idle, as between a user's keys */
        await frame(); await frame();
        const before = new Function(snapshotBody)();
        const until = new Function('before', untilBody);
        let resolve;
        const done = new Promise((r) => { resolve = r; });
        this.armed = { before, until, resolve, done, key: null, listener: null, stamp: null, settled: false };
        return performance.timeOrigin;
      },
      watch(armed) {
        let observer = null;
        const finish = (seen, inFrame) => {
          armed.settled = true;
          observer?.disconnect();
          const painted = (frameAt) => afterPaint(() => armed.resolve({
            ok: true, key: armed.key, listener: armed.listener, stamp: armed.stamp, seen, frame: frameAt, painted: performance.now(),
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
          ok: false, error: armed.listener === null ? 'no keydown reached the page' : 'the change did not come',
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
      if (!armed || armed.listener !== null) return;
      armed.listener = performance.now();
      armed.stamp = event.timeStamp;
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

const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6;

// The page's clock against this process's monotonic one (the same clock the
// X helper reads): the page's performance.now() answered halfway through the
// quickest of a few round trips. The page counts whole milliseconds.
async function pageClock(control) {
  let best = null;
  for (let i = 0; i < 12; i += 1) {
    const sent = monotonicMs();
    const page = await control.evalJs('return performance.now();');
    const back = monotonicMs();
    if (best === null || back - sent < best.trip) best = { trip: back - sent, offset: (sent + back) / 2 - (page + 0.5) };
  }
  return best;
}

// The X helper that presses keys, one process for all of them, and reports
// each rectangle drawn into the window (the X server's DAMAGE events) with
// the time it saw it.
function keyPresser(desktop, windowId) {
  const helper = spawn(path.join(BUILD_DIR, 'sorv-xtool'), ['keys', String(windowId)], {
    env: desktop.env,
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const answers = [];
  let drawn = [];
  const lines = createInterface({ input: helper.stdout });
  lines.on('line', (line) => {
    const message = JSON.parse(line);
    if (message.damage !== undefined) drawn.push(message);
    else answers.shift()?.resolve(message);
  });
  helper.on('exit', () => { for (const a of answers.splice(0)) a.reject(new Error('sorv-xtool keys ended')); });
  return {
    press(key) {
      drawn = [];
      return new Promise((resolve, reject) => {
        answers.push({ resolve, reject });
        helper.stdin.write(`${key}\n`);
      });
    },
    /** The first drawing into the window seen at `after` (monotonic ms) or later, once there is one. */
    async drawnAfter(after, timeout) {
      const deadline = monotonicMs() + timeout;
      for (;;) {
        const found = drawn.find((d) => d.damage >= after);
        if (found) return found;
        if (monotonicMs() > deadline) return null;
        await new Promise((resolve) => setTimeout(resolve, 2));
      }
    },
    stop() {
      helper.stdin.end();
    },
  };
}

/**
 * Times keys in the window of `desktop` whose page `control` drives.
 *
 *   press(key, { until, snapshot, timeout })
 *     key:      an X key name ('1', 'k', 'BackSpace', 'ctrl+a')
 *     snapshot: body of a function run in the page just before the key; its value is `before`
 *     until:    body of a function of `before` run in the page after the keydown, on each
 *               change of the document and each frame, until it answers something truthy
 *   Answers { ms, listener, seen, frame, painted, stamp, key }, each in ms from the key press:
 *   ms to the first drawing into the window after the change; listener to the first keydown
 *   listener, seen to the change in the document, frame and painted to the next animation
 *   frame and a timer set from it, stamp to the keydown's timeStamp.
 */
export function keyTimer({ desktop, control, windowId }) {
  let presser = null;
  let clock = null;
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
      presser ??= keyPresser(desktop, windowId);
      const origin = await control.evalJs(`${TIMER}; return await window.__keyTimer.arm(${JSON.stringify(snapshot)}, ${JSON.stringify(until)});`);
      if (clock?.origin !== origin) clock = { origin, ...(await pageClock(control)) };
      const pressed = await presser.press(key);
      if (pressed.error) throw new Error(`key ${key}: ${pressed.error}`);
      const answer = await control.evalJs(`return await window.__keyTimer.result(${timeout});`);
      if (!answer.ok) throw new Error(`key ${key}: ${answer.error} (${JSON.stringify(answer)})`);
      const start = pressed.sent - clock.offset;
      // The page counts whole milliseconds: its change came within the millisecond after `seen`.
      const shown = await presser.drawnAfter(answer.seen + clock.offset, timeout);
      if (!shown) throw new Error(`key ${key}: the window was not drawn into after the change`);
      return {
        key: answer.key,
        ms: shown.damage - pressed.sent,
        listener: answer.listener - start,
        seen: answer.seen - start,
        frame: answer.frame - start,
        painted: answer.painted - start,
        stamp: answer.stamp - start,
      };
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
    stop() {
      presser?.stop();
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

// As pageHands' signIn, with room for a pull of a shop's size on a busy machine.
async function signIn(hands) {
  await hands.until('has("邮箱登录")', 'the sign-in page', 60000);
  await hands.run(`fill('input[placeholder="邮箱地址"]', ${JSON.stringify(OWNER.email)})`);
  await hands.run(`fill('input[placeholder="密码（至少 6 位）"]', ${JSON.stringify(OWNER.password)})`);
  await hands.click('button', '邮箱登录');
  await hands.until('has("上次同步")', 'the first pull', 300000);
}

/**
 * The stand-in seeded with `shop` ({ products, orders, customers }), the real
 * window signed in as the owner, the pull written back into the cache and the
 * page quiet. `prepare(standin)` runs after the seed and before the window
 * starts (to add records of one's own, e.g. a large order).
 * Answers { desktop, standin, control, hands, app, windowId, keys, stop }.
 */
export async function openShopWindow(shop, { extraEnv = {}, prepare } = {}) {
  const standin = await startStandin();
  let desktop;
  try {
    await standin.control.seed(shop);
    await prepare?.(standin);
    desktop = await startDesktop();
    const app = desktop.start({ binary: 'sorv-faulty', control: true, extraEnv });
    const control = await desktop.control();
    await control.pageReady();
    const hands = pageHands(control);
    await signIn(hands);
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
      opened.keys.stop();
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

/** One printed line: "<label>  median / p90 / max ms over n keystrokes". */
export function figureLine(label, timings, { target } = {}) {
  const painted = summarize(timings);
  const f = (v) => v.toFixed(1);
  return `  ${label.padEnd(42)} ${f(painted.median)} / ${f(painted.p90)} / ${f(painted.max)} ms (median / p90 / max of ${painted.count})` +
    (target ? `   target ${target}` : '');
}

/** Where the time of a keystroke went, as medians from the key press. */
export function detailLine(timings) {
  const m = (field) => summarize(timings, field).median.toFixed(1);
  return `    medians from the key press: keydown listener ${m('listener')}, change in the document ${m('seen')}, ` +
    `drawn into the window ${m('ms')} ms (the keydown's timeStamp reads ${m('stamp')}; ` +
    `next animation frame ${m('frame')}, a timer set from it ${m('painted')})`;
}

/** "load average 1.23 0.98 0.75 on 8 cores" */
export function loadLine() {
  return `load average ${loadavg().map((l) => l.toFixed(2)).join(' ')} on ${cpus().length} cores`;
}
