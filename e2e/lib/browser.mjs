// Debian's Chromium, headless, driven by playwright-core, with a fresh
// profile folder per launch (local storage survives reloads within it).

import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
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

export async function launchBrowser({ viewport = WINDOW, colorScheme = 'light' } = {}) {
  const profile = await mkdtemp(path.join(tmpdir(), 'sorv-e2e-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    chromiumSandbox: false,
    args: FLAGS,
    viewport,
    colorScheme,
    locale: 'zh-CN',
    timezoneId: 'Asia/Shanghai',
  });
  const consoleErrors = [];
  context.on('page', (page) => watchPage(page, consoleErrors));
  for (const page of context.pages()) watchPage(page, consoleErrors);
  return {
    context,
    consoleErrors,
    page: async () => context.pages()[0] ?? context.newPage(),
    async close() {
      await context.close().catch(() => {});
      await rm(profile, { recursive: true, force: true });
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
