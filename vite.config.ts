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
    include: ['frontend/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
    restoreMocks: true,
    // Page tests render whole screens; on a busy machine the 5 s default cut them off.
    testTimeout: 20000,
  },
});
