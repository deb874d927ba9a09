// The update manifest and the installer under "/velta/app/".

import { createHash } from 'node:crypto';

const INSTALLER_SIZE = 384 * 1024;

// Deterministic bytes that start like a Windows executable, so a download can
// be compared byte for byte with what was served.
export function installerBytes() {
  const bytes = Buffer.alloc(INSTALLER_SIZE);
  let seed = 0x5eed;
  for (let i = 0; i < bytes.length; i += 1) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    bytes[i] = seed >>> 24;
  }
  bytes.write('MZ', 0, 'latin1');
  return bytes;
}

export function updateRoutes(root, settings) {
  const installer = installerBytes();
  const sha256 = createHash('sha256').update(installer).digest('hex');
  root(
    'GET',
    '/velta/app/version-win.json',
    (store, { origin }) => [
      200,
      {
        version: settings.updateVersion,
        notes: '修复若干问题，提升同步速度。',
        pub_date: '2026-12-01T08:00:00.000Z',
        url: `${origin}/velta/app/sorv-latest.exe`,
        size: installer.length,
        sha256,
      },
    ],
    { open: true },
  );
  root(
    'GET',
    '/velta/app/sorv-latest.exe',
    () => ({ status: 200, type: 'application/octet-stream', bytes: installer }),
    { open: true },
  );
}
