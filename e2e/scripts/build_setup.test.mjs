// The project's own scripts: the build builds what it is asked for, and the
// set-up with nothing to install asks the package database once and does
// nothing else.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { refusingInstallers } from '../lib/installers.mjs';
import { REPO_ROOT } from '../lib/standin.mjs';

const run = promisify(execFile);
const script = (name) => path.join(REPO_ROOT, 'scripts', name);

describe('scripts/build.sh', () => {
  let buildDir;
  const targets = ['sorv', 'sorv-faulty', 'sorv_tests', 'bench_sql_select'];

  before(async () => {
    buildDir = await mkdtemp(path.join(tmpdir(), 'sorv-build-script-'));
  });
  after(() => rm(buildDir, { recursive: true, force: true }));

  // A build file whose every target is a stamp shows what a build made.
  async function freshBuildFolder() {
    for (const entry of await readdir(buildDir)) await rm(path.join(buildDir, entry), { recursive: true });
    await writeFile(
      path.join(buildDir, 'build.ninja'),
      ['rule stamp', '  command = touch $out', ...targets.map((t) => `build ${t}: stamp`), ''].join('\n'),
    );
  }
  const built = () => targets.filter((t) => existsSync(path.join(buildDir, t)));

  const cases = [
    { args: [], built: targets },
    { args: ['--target', 'sorv'], built: ['sorv'] },
    { args: ['--target=sorv_tests'], built: ['sorv_tests'] },
    { args: ['--target', 'sorv', '--target', 'bench_sql_select'], built: ['sorv', 'bench_sql_select'] },
  ];
  for (const { args, built: expected } of cases) {
    test(`${args.join(' ') || 'no arguments'} builds ${expected.join(', ')}`, async () => {
      await freshBuildFolder();
      await run('bash', [script('build.sh'), ...args], { env: { ...process.env, SORV_BUILD_DIR: buildDir } });
      assert.deepEqual(built(), expected);
    });
  }

  test('--target without a name is refused before anything is built', async () => {
    await freshBuildFolder();
    await assert.rejects(
      run('bash', [script('build.sh'), '--target'], { env: { ...process.env, SORV_BUILD_DIR: buildDir } }),
      (error) => error.code === 2 && /--target needs a target name/.test(error.stderr),
    );
    assert.deepEqual(built(), []);
  });
});

describe('scripts/setup.sh', () => {
  let installers;
  before(async () => {
    installers = await refusingInstallers();
  });
  after(() => installers.remove());

  test('with everything installed it asks the package database once and installs nothing', async () => {
    // The trace of the shell shows every command that ran.
    const env = { ...process.env, PATH: installers.path() };
    const { stdout, stderr } = await run('bash', ['-x', script('setup.sh')], { env });
    const commands = stderr.split('\n').filter((line) => /^\++ /.test(line)).map((line) => line.replace(/^\++ /, ''));
    assert.equal(commands.filter((c) => c.startsWith('dpkg-query ')).length, 1, commands.join('\n'));
    for (const installer of ['apt-get ', 'npm ci'])
      assert.ok(!commands.some((c) => c.startsWith(installer)), `${installer} ran:\n${commands.join('\n')}`);
    assert.equal(stdout, '');
  });
});
