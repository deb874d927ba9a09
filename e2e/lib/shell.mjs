// Starts the real shell in development mode with a private home folder, so
// every test begins from a fresh computer unless it reuses the folders.

import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { freePort, startProcess } from './process.mjs';
import { REPO_ROOT } from './standin.mjs';

export const IDENTIFIER = 'com.sorv.merchant.desktop';

// The build folder: SORV_BUILD_DIR (relative to the checkout, as for
// scripts/build.sh), else the checkout's build/.
export const BUILD_DIR = path.resolve(REPO_ROOT, process.env.SORV_BUILD_DIR || 'build');

export function shellBinary() {
  return path.join(BUILD_DIR, 'sorv');
}

export async function makeHome() {
  const root = await mkdtemp(path.join(tmpdir(), 'sorv-e2e-home-'));
  const dirs = {
    root,
    home: path.join(root, 'home'),
    config: path.join(root, 'config'),
    data: path.join(root, 'data'),
    runtime: path.join(root, 'runtime'),
  };
  await Promise.all(Object.values(dirs).map((dir) => mkdir(dir, { recursive: true, mode: 0o700 })));
  return {
    ...dirs,
    // The roaming data folder: key-value files, window state and the cache database.
    appConfig: path.join(dirs.config, IDENTIFIER),
    remove: () => rm(root, { recursive: true, force: true }),
  };
}

// Starts `sorv --dev-serve` on a free port; `home` from makeHome() keeps the
// folders of an earlier run (a second start on the same computer).
export async function startShell({ home } = {}) {
  const binary = shellBinary();
  if (!existsSync(binary)) {
    throw new Error(`shell not built: ${binary} is missing (build the "sorv" target or set SORV_BUILD_DIR)`);
  }
  const ownHome = !home;
  const folders = home ?? (await makeHome());
  const port = await freePort();
  const env = {
    ...process.env,
    HOME: folders.home,
    XDG_CONFIG_HOME: folders.config,
    XDG_DATA_HOME: folders.data,
    XDG_RUNTIME_DIR: folders.runtime,
  };
  const proc = await startProcess(binary, ['--dev-serve', '--port', String(port)], {
    env,
    ready: /^ready (http:\/\/127\.0\.0\.1:(\d+)\/) (\S+)$/,
    name: 'sorv --dev-serve',
  });
  return {
    url: proc.match[1],
    token: proc.match[3],
    home: folders,
    output: proc.output,
    exited: proc.exited,
    authFile: path.join(folders.appConfig, 'auth.json'),
    settingsFile: path.join(folders.appConfig, 'settings.json'),
    async readJsonFile(file) {
      try {
        return JSON.parse(await readFile(file, 'utf8'));
      } catch (error) {
        if (error.code === 'ENOENT') return null;
        throw error;
      }
    },
    // A bridge call as the page makes it, for looking into the shell's state.
    async invoke(command, args) {
      const response = await fetch(`${proc.match[1]}ipc/${encodeURIComponent(command)}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': proc.match[3] },
        body: JSON.stringify(args),
      });
      const answer = await response.json();
      if (response.status !== 200) throw new Error(`${command}: ${JSON.stringify(answer)}`);
      return answer;
    },
    async stop() {
      await proc.stop();
      if (ownHome) await folders.remove();
    },
  };
}
