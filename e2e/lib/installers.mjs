// Stand-ins for the package installers that refuse to run. The project's
// scripts run by a test find them first on PATH: should a script try to
// install something, the test fails, instead of npm emptying node_modules
// under the test files that run beside it.

import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

export async function refusingInstallers() {
  const bin = await mkdtemp(path.join(tmpdir(), 'sorv-no-install-'));
  for (const name of ['npm', 'apt-get', 'sudo'])
    await writeFile(path.join(bin, name), `#!/bin/sh\necho "${name} ran: $*" >&2\nexit 1\n`, { mode: 0o755 });
  return {
    path: (env = process.env) => `${bin}:${env.PATH}`,
    remove: () => rm(bin, { recursive: true, force: true }),
  };
}
