// What the GUI tests share: a private X server (with a window manager, as on
// a desktop), a temporary home with its own XDG folders, the real program,
// its test control socket, and the X tools that look at windows.
//
// Settings that only the test executable (sorv-faulty) reads, passed with
// start({ extraEnv }):
//   SORV_TEST_PAGE=<url>          the window loads this page instead of the front end
//   SORV_TEST_PRINT_PDF=<folder>  each print() of a frame goes to the next
//                                 print-1.pdf, print-2.pdf … there, without a dialog
//                                 (read them with printedText)
//   SORV_TEST_FILE_CHOICE=<path>  a file chooser of <input type="file"> is answered
//                                 with this file at once; standard error gets
//                                 "file chooser: filter "图片" for image/*, answered with <path>"

import { execFile, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { BUILD_DIR } from '../lib/shell.mjs';

export { BUILD_DIR };

const run = promisify(execFile);
export const TITLE = 'Sorv农资商户';
export const IDENTIFIER = 'com.sorv.merchant.desktop';
export const SCREEN = { width: 1600, height: 1000 };

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` until it returns something truthy; fails after `timeout` ms.
export async function waitFor(probe, { timeout = 30000, interval = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  while (Date.now() < deadline) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await sleep(interval);
  }
  throw new Error(`timed out waiting for ${what} (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`);
}

function freeDisplay(from) {
  for (let n = from; n < 300; n++) {
    if (!existsSync(`/tmp/.X${n}-lock`) && !existsSync(`/tmp/.X11-unix/X${n}`)) return n;
  }
  throw new Error('no free X display number');
}

// Test files may run side by side and pick the same free number; the X server
// that loses the lock exits, and the lock file names the winner's pid.
async function startXServer() {
  let from = 90 + (process.pid % 40);
  for (let attempt = 0; attempt < 20; attempt++) {
    const display = freeDisplay(from);
    const xvfb = spawn('Xvfb', [`:${display}`, '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten', 'tcp'], {
      stdio: 'ignore',
    });
    const owned = await waitFor(async () => {
      if (xvfb.exitCode !== null || xvfb.signalCode !== null) return 'lost';
      if (!existsSync(`/tmp/.X11-unix/X${display}`)) return null;
      const lock = await readFile(`/tmp/.X${display}-lock`, 'utf8').catch(() => '');
      return Number(lock.trim()) === xvfb.pid ? 'won' : null;
    }, { what: `X server :${display}` });
    if (owned === 'won') return { display, xvfb };
    from = display + 1;
  }
  throw new Error('could not start an X server');
}

function stopChild(child, signal = 'SIGTERM') {
  if (child && child.exitCode === null && child.signalCode === null) child.kill(signal);
}

// Waits for the child to end; answers its exit code (or the signal's name).
export function exitOf(child, timeout = 10000) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode ?? child.signalCode);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`process ${child.pid} still running after ${timeout} ms`)), timeout);
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      resolve(code ?? signal);
    });
  });
}

// One X server with a window manager and one temporary home per test file.
export async function startDesktop() {
  const { display, xvfb } = await startXServer();
  const env = { ...process.env, DISPLAY: `:${display}` };
  delete env.WAYLAND_DISPLAY;
  // Closing, minimising and raising are the window manager's work on X.
  // On a busy machine it can take a while to come up, or end at once and
  // need a second start; if it never comes, the X server goes too, so that
  // nothing of a failed start keeps the test file from ending.
  let wm;
  let wmError;
  const startWindowManager = () => {
    wm = spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' });
    wm.once('error', (error) => (wmError = error));
  };
  startWindowManager();
  try {
    await waitFor(async () => {
      if (wmError) throw new Error(`openbox (Debian package "openbox") is needed: ${wmError.message}`);
      if (wm.exitCode !== null || wm.signalCode !== null) startWindowManager();
      return (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env })).stdout.includes('window id');
    }, { what: 'window manager', timeout: 30000 });
  } catch (error) {
    stopChild(wm);
    stopChild(xvfb);
    throw error;
  }

  const root = await mkdtemp(path.join(tmpdir(), 'sorv-gui-'));
  const home = path.join(root, 'home');
  const folders = {
    config: path.join(home, '.config'),
    data: path.join(home, '.local', 'share'),
    runtime: path.join(root, 'run'),
  };
  for (const dir of Object.values(folders)) await mkdir(dir, { recursive: true, mode: 0o700 });
  Object.assign(env, {
    HOME: home,
    XDG_CONFIG_HOME: folders.config,
    XDG_DATA_HOME: folders.data,
    XDG_RUNTIME_DIR: folders.runtime,
    NO_AT_BRIDGE: '1',
  });
  const started = [];

  const desktop = {
    display,
    env,
    root,
    roamingDir: path.join(folders.config, IDENTIFIER),
    localDir: path.join(folders.data, IDENTIFIER),
    controlPath: path.join(root, 'control.sock'),

    // Starts the real program; `control` opens the test control socket
    // (test executable only).
    start({ binary = 'sorv', args = [], control = false, extraEnv = {} } = {}) {
      const childEnv = { ...env, ...extraEnv };
      if (control) childEnv.SORV_TEST_CONTROL = desktop.controlPath;
      const child = spawn(path.join(BUILD_DIR, binary), args, { env: childEnv, stdio: ['ignore', 'pipe', 'pipe'] });
      child.output = '';
      child.stdout.on('data', (d) => (child.output += d));
      child.stderr.on('data', (d) => (child.output += d));
      started.push(child);
      return child;
    },

    // X tools can wait for a click when given a window that is gone; a
    // deadline turns that into a failure instead of a stalled run.
    x(tool, args) {
      return run(tool, args, { env, timeout: 20000 }).then((r) => r.stdout);
    },

    // The project's own X helper (e2e/gui/xtool.cpp); answers its JSON.
    async xtool(args) {
      const out = await run(path.join(BUILD_DIR, 'sorv-xtool'), args, { env }).then(
        (r) => r.stdout,
        (error) => error.stdout || Promise.reject(error),
      );
      return JSON.parse(out.trim().split('\n').pop());
    },

    // A notification-area host (an XEmbed system tray), as a desktop panel
    // has: with it the icon is embedded and closing the window hides it.
    async startTray() {
      const tray = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '24', '--SetDockType', 'true'], {
        env,
        stdio: 'ignore',
      });
      let trayError;
      tray.once('error', (error) => (trayError = error));
      await waitFor(async () => {
        if (trayError) throw new Error(`trayer (Debian package "trayer") is needed: ${trayError.message}`);
        return (await desktop.xtool(['owner', '_NET_SYSTEM_TRAY_S0'])).owner !== 0;
      }, { what: 'the notification area' });
      started.push(tray);
      return {
        async stop() {
          stopChild(tray);
          await exitOf(tray, 5000).catch(() => {});
          await waitFor(async () => (await desktop.xtool(['owner', '_NET_SYSTEM_TRAY_S0'])).owner === 0, {
            what: 'the notification area to go',
          });
        },
      };
    },

    // Ids of the mapped top-level windows with the application's title: the
    // ones the window manager manages, which leaves out the icon inside the
    // notification area (it carries the same title).
    async windows() {
      let found;
      try {
        found = (await desktop.x('xdotool', ['search', '--onlyvisible', '--name', `^${TITLE}$`])).split('\n').filter(Boolean);
      } catch {
        return [];  // xdotool exits 1 when nothing matches
      }
      const clients = new Set(
        ((await desktop.x('xprop', ['-root', '_NET_CLIENT_LIST'])).match(/0x[0-9a-f]+/gi) ?? []).map((id) => String(Number(id))),
      );
      return found.filter((id) => clients.has(id));
    },

    // The windows that the window manager keeps (dialogs included), each with
    // its name, the id of the window it belongs to (WM_TRANSIENT_FOR) and
    // whether it is modal.
    async managedWindows() {
      const list = await desktop.x('xprop', ['-root', '_NET_CLIENT_LIST']);
      const ids = (list.split('#')[1] ?? '').split(',').map((id) => id.trim()).filter(Boolean);
      const found = [];
      for (const hex of ids) {
        const props = await desktop.x('xprop', ['-id', hex, '_NET_WM_NAME', 'WM_TRANSIENT_FOR', '_NET_WM_STATE']).catch(() => '');
        if (!props) continue;  // gone meanwhile
        const parent = props.match(/WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)/);
        found.push({
          id: String(Number(hex)),
          name: props.match(/_NET_WM_NAME\(UTF8_STRING\) = "(.*)"/)?.[1] ?? '',
          parent: parent ? String(Number(parent[1])) : null,
          modal: props.includes('_NET_WM_STATE_MODAL'),
        });
      }
      return found;
    },

    async geometry(id) {
      const out = await desktop.x('xwininfo', ['-id', id]);
      const field = (name) => Number(out.match(new RegExp(`${name}:\\s+(-?\\d+)`))[1]);
      return {
        x: field('Absolute upper-left X'),
        y: field('Absolute upper-left Y'),
        width: field('Width'),
        height: field('Height'),
        viewable: out.includes('IsViewable'),
      };
    },

    // Distinct colours of a screenshot of the whole screen.
    async screenColours() {
      const file = path.join(root, `screen-${Date.now()}.png`);
      await desktop.x('import', ['-window', 'root', file]);
      return Number((await desktop.x('convert', [file, '-format', '%k', 'info:'])).trim());
    },

    async control() {
      await waitFor(() => existsSync(desktop.controlPath), { what: 'control socket' });
      return connectControl(desktop.controlPath);
    },

    async readJson(file) {
      return JSON.parse(await readFile(file, 'utf8'));
    },

    async stop() {
      for (const child of started) stopChild(child, 'SIGKILL');
      stopChild(wm);
      stopChild(xvfb);
      await Promise.all([wm, xvfb].map((c) => exitOf(c, 5000).catch(() => {})));
      await rm(root, { recursive: true, force: true });
    },
  };
  return desktop;
}

// The text of print-<number>.pdf that the test executable prints into
// `folder` (SORV_TEST_PRINT_PDF), once the file is complete.
export async function printedText(folder, number, { timeout = 20000 } = {}) {
  const file = path.join(folder, `print-${number}.pdf`);
  await waitFor(async () => (await readFile(file)).subarray(-1024).includes('%%EOF'), {
    timeout,
    what: `print-${number}.pdf`,
  });
  try {
    return (await run('pdftotext', ['-layout', file, '-'])).stdout;
  } catch (error) {
    if (error.code === 'ENOENT') throw new Error('pdftotext (Debian package "poppler-utils") is needed');
    throw error;
  }
}

// Run in the page: from then on window.__printedText holds the text of each
// document written into a frame of the page (as the page laid it out), in the
// order of the frames: what the front end's printing sends to the paper.
export const NOTE_PRINTED_TEXT = `window.__printedText = [];
  new MutationObserver((records) => { for (const r of records) for (const n of r.addedNodes)
    if (n instanceof HTMLIFrameElement) queueMicrotask(() => window.__printedText.push(n.contentDocument.body.innerText)); })
    .observe(document.body, { childList: true }); return true;`;

// A text's characters in code point order, without white space: a PDF's text
// runs in the order of its lines, a page's in that of its elements.
export const characters = (text) => [...text.replace(/\s+/g, '')].sort().join('');

// A line-oriented client of the test control socket: send() answers the
// parsed JSON line that belongs to the command.
async function connectControl(socketPath) {
  const socket = await waitFor(
    () =>
      new Promise((resolve) => {
        const s = net.createConnection(socketPath, () => resolve(s));
        s.once('error', () => resolve(null));
      }),
    { what: 'control connection' },
  );
  let buffered = '';
  const waiting = [];
  socket.setEncoding('utf8');
  socket.on('data', (chunk) => {
    buffered += chunk;
    for (let end; (end = buffered.indexOf('\n')) >= 0; ) {
      const line = buffered.slice(0, end);
      buffered = buffered.slice(end + 1);
      waiting.shift()?.resolve(JSON.parse(line));
    }
  });
  socket.on('close', () => {
    for (const w of waiting.splice(0)) w.reject(new Error('control socket closed'));
  });
  // Answers come back in the order of the commands only while one command is
  // in flight (a script's answer waits for the script), so sends are queued.
  let queue = Promise.resolve();
  const sendNow = (line, timeout) =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no answer to "${line.slice(0, 60)}"`)), timeout);
      waiting.push({
        resolve: (v) => (clearTimeout(timer), resolve(v)),
        reject: (e) => (clearTimeout(timer), reject(e)),
      });
      socket.write(`${line}\n`);
    });
  return {
    send(line, timeout = 15000) {
      const answer = queue.then(() => sendNow(line, timeout));
      queue = answer.catch(() => {});
      return answer;
    },
    // Runs `body` as an async function in the window's page; answers its value.
    async evalJs(body) {
      const answer = await this.send(`eval-js ${body.replace(/\n/g, ' ')}`);
      if (!answer.ok) throw new Error(answer.error);
      return answer.value;
    },
    state() {
      return this.send('window state');
    },
    // Resolves once the embedded front end has loaded and drawn its root.
    pageReady() {
      return waitFor(
        () => this.evalJs("return document.readyState === 'complete' && document.getElementById('root')?.childElementCount > 0"),
        { what: 'the page to load', timeout: 45000, interval: 200 },
      );
    },
    close() {
      socket.destroy();
    },
  };
}
