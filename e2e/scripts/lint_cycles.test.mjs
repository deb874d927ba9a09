// The lint's cycle check, which only follows the front end's own files: a
// cycle among them fails, however many files it runs through, and one that
// only types close does not.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, test } from 'node:test';

import { REPO_ROOT } from '../lib/standin.mjs';

const run = promisify(execFile);

// A checkout of a few front-end files under the project's own lint settings.
let root;
before(async () => {
  root = await mkdtemp(path.join(tmpdir(), 'sorv-lint-'));
  await writeFile(path.join(root, 'eslint.config.js'), `export { default } from ${JSON.stringify(path.join(REPO_ROOT, 'eslint.config.js'))};\n`);
  await writeFile(path.join(root, 'package.json'), '{ "type": "module" }\n');
  await symlink(path.join(REPO_ROOT, 'node_modules'), path.join(root, 'node_modules'));
});
after(() => rm(root, { recursive: true, force: true }));

async function lint(files) {
  const dir = path.join(root, 'frontend', 'core', `case-${Math.random().toString(36).slice(2)}`);
  await mkdir(dir, { recursive: true });
  for (const [name, text] of Object.entries(files)) await writeFile(path.join(dir, name), text);
  const eslint = path.join(REPO_ROOT, 'node_modules', 'eslint', 'bin', 'eslint.js');
  try {
    await run(process.execPath, [eslint, '--format', 'json', path.relative(root, dir)], { cwd: root });
    return [];
  } catch (error) {
    if (!error.stdout) throw error;
    return JSON.parse(error.stdout).flatMap((file) =>
      file.messages.map((m) => `${path.basename(file.filePath)}: ${m.ruleId}`));
  }
}

const CASES = [
  {
    name: 'a cycle through three files fails in each of them',
    files: {
      'a.ts': "import { b } from './b';\nexport const a = () => b;\n",
      'b.ts': "import { c } from './c';\nexport const b = c;\n",
      'c.ts': "import { a } from './a';\nexport const c = a;\n",
    },
    found: ['a.ts: import/no-cycle', 'b.ts: import/no-cycle', 'c.ts: import/no-cycle'],
  },
  {
    name: 'a cycle through a re-export fails',
    files: {
      'index.ts': "export { leaf } from './leaf';\n",
      'leaf.ts': "import { other } from './other';\nexport const leaf = () => other;\n",
      'other.ts': "import { leaf } from './index';\nexport const other = leaf;\n",
    },
    found: ['index.ts: import/no-cycle', 'leaf.ts: import/no-cycle', 'other.ts: import/no-cycle'],
  },
  {
    name: 'a cycle that only types close passes, and so do imports of packages',
    files: {
      'shape.ts': "import type { Size } from './size';\nimport { icons } from 'lucide-react';\nexport interface Shape { size: Size }\nexport const iconCount = Object.keys(icons).length;\n",
      'size.ts': "import type { Shape } from './shape';\nexport type Size = number;\nexport const describe = (s: Shape) => String(s.size);\n",
    },
    found: [],
  },
];

for (const { name, files, found } of CASES) {
  test(name, async () => {
    assert.deepEqual((await lint(files)).sort(), found);
  });
}
