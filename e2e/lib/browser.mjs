// Debian's Chromium, headless, driven by playwright-core, with a fresh
// profile per launch or per context (local storage survives reloads within
// its context).

import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { chromium } from 'playwright-core';

import { REPO_ROOT } from './standin.mjs';

export const CHROMIUM = process.env.SORV_CHROMIUM || '/usr/bin/chromium';
export const ARTIFACTS = path.join(REPO_ROOT, 'e2e', 'artifacts');
const FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// The window's own size, so screenshots look like the desktop client.
export const WINDOW = { width: 1280, height: 800 };

// playwright starts Chromium with a new temporary --user-data-dir of its own
// for every launch (and removes it on close); a persistent profile folder
// would add seconds to every start.
export async function launchBrowser(options = {}) {
  const browser = await startChromium();
  return withContext(browser, options, () => browser.close());
}

// A context of one Chromium that the test file shares: as fresh as a browser
// of its own (no storage, cookies or cache in common), without the seconds of
// CPU that each start of Chromium costs. `closeSharedBrowser` ends it.
export async function sharedBrowserContext(options = {}) {
  if (!shared || !(await shared).isConnected()) shared = startChromium();
  const browser = await shared;
  return withContext(browser, options, async () => {});
}

let shared = null;

export async function closeSharedBrowser() {
  const browser = shared;
  shared = null;
  if (browser) await (await browser).close().catch(() => {});
}

function startChromium() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    chromiumSandbox: false,
    args: FLAGS,
  });
}

async function withContext(browser, { viewport = WINDOW, colorScheme = 'light' }, closeBrowser) {
  const context = await browser.newContext({ viewport, colorScheme, locale: 'zh-CN', timezoneId: 'Asia/Shanghai' });
  // Waits and actions that name no time of their own: twice playwright's
  // default, for a machine busy with other work.
  context.setDefaultTimeout(60000);
  const consoleErrors = [];
  context.on('page', (page) => watchPage(page, consoleErrors));
  return {
    browser,
    context,
    consoleErrors,
    page: async () => context.pages()[0] ?? context.newPage(),
    async close() {
      await context.close().catch(() => {});
      await closeBrowser().catch(() => {});
    },
  };
}

function watchPage(page, sink) {
  page.on('console', (message) => {
    if (message.type() === 'error') sink.push(message.text());
  });
  page.on('pageerror', (error) => sink.push(`pageerror: ${error.message}`));
}

export async function screenshot(page, name) {
  await mkdir(ARTIFACTS, { recursive: true });
  const file = path.join(ARTIFACTS, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}
