import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

// The merchant service's origin is one build setting shared with the shell's
// HTTP scope: config/service.json, overridden by SORV_SERVICE_ORIGIN.
const serviceConfig = JSON.parse(
  readFileSync(fileURLToPath(new URL('./config/service.json', import.meta.url)), 'utf8'),
) as { origin: string };
const serviceOrigin = (process.env.SORV_SERVICE_ORIGIN || serviceConfig.origin).replace(/\/+$/, '');

export default defineConfig({
  root: 'frontend',
  publicDir: 'public',
  base: '/',
  plugins: [react()],
  define: {
    __SORV_SERVICE_ORIGIN__: JSON.stringify(serviceOrigin),
  },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
    // One script and one style sheet: the shell serves a small fixed table.
    rollupOptions: { output: { inlineDynamicImports: true } },
  },
  test: {
    root: '.',
    restoreMocks: true,
    // Page tests render whole screens; on a busy machine the 5 s default cut them off.
    testTimeout: 20000,
    // Only tests that draw pay for a DOM: the .tsx ones render React, and a
    // .ts test that needs one says so with a `// @vitest-environment jsdom`
    // line; the rest run on plain Node.
    // Worker threads start in a fraction of a fork's time, and half the
    // cores leave room for the rest of the run: on a loaded machine a worker
    // that took a minute to start was given up and its file never ran.
    pool: 'threads',
    maxWorkers: '50%',
    projects: [
      { extends: true, test: { name: 'draws', include: ['frontend/**/*.test.tsx'], environment: 'jsdom' } },
      { extends: true, test: { name: 'logic', include: ['frontend/**/*.test.ts'], environment: 'node' } },
    ],
  },
});
