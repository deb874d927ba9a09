// Bundles the real front-end clients into one script that defines the global
// `SorvClients`, so a page served by the shell can run them unchanged.

import { fileURLToPath } from 'node:url';

import { build } from 'vite';

const ENTRY = fileURLToPath(new URL('./clients-entry.mjs', import.meta.url));

export async function bundleClients() {
  const [result] = [].concat(
    await build({
      configFile: false,
      logLevel: 'silent',
      build: {
        write: false,
        minify: false,
        lib: { entry: ENTRY, formats: ['iife'], name: 'SorvClients', fileName: 'clients' },
      },
    }),
  );
  const chunk = result.output.find((item) => item.type === 'chunk');
  // The IIFE declares `var SorvClients`; evaluated as an expression it must land on window.
  return `${chunk.code}\nwindow.SorvClients = SorvClients;`;
}
