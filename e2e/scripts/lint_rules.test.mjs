// The lint's import rules. The cycle check only follows the front end's own
// files: a cycle among them fails, however many files it runs through, and one
// that only types close does not. The boundaries let the arrows run one way
// only: app/ -> the features -> core/.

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

// Each file is named `area/name` (area: core, app or a feature) and is written
// into a folder of this case's own within that area of frontend/; TAG in a
// file's text stands for that folder's name.
async function lint(files) {
  const tag = `case-${Math.random().toString(36).slice(2)}`;
  const dirs = new Set();
  for (const [name, text] of Object.entries(files)) {
    const [area, file] = name.split('/');
    const dir = path.join(root, 'frontend', area, tag);
    await mkdir(dir, { recursive: true });
    await writeFile(path.join(dir, file), text.replaceAll('TAG', tag));
    dirs.add(path.relative(root, dir));
  }
  const eslint = path.join(REPO_ROOT, 'node_modules', 'eslint', 'bin', 'eslint.js');
  try {
    await run(process.execPath, [eslint, '--format', 'json', ...dirs], { cwd: root });
    return [];
  } catch (error) {
    if (!error.stdout) throw error;
    return JSON.parse(error.stdout).flatMap((file) =>
      file.messages.map((m) => `${path.basename(path.dirname(path.dirname(file.filePath)))}/${path.basename(file.filePath)}: ${m.ruleId}`));
  }
}

const CASES = [
  {
    name: 'a cycle through three files fails in each of them',
    files: {
      'core/a.ts': "import { b } from './b';\nexport const a = () => b;\n",
      'core/b.ts': "import { c } from './c';\nexport const b = c;\n",
      'core/c.ts': "import { a } from './a';\nexport const c = a;\n",
    },
    found: ['core/a.ts: import/no-cycle', 'core/b.ts: import/no-cycle', 'core/c.ts: import/no-cycle'],
  },
  {
    name: 'a cycle through a re-export fails',
    files: {
      'core/index.ts': "export { leaf } from './leaf';\n",
      'core/leaf.ts': "import { other } from './other';\nexport const leaf = () => other;\n",
      'core/other.ts': "import { leaf } from './index';\nexport const other = leaf;\n",
    },
    found: ['core/index.ts: import/no-cycle', 'core/leaf.ts: import/no-cycle', 'core/other.ts: import/no-cycle'],
  },
  {
    name: 'a cycle that only types close passes, and so do imports of packages',
    files: {
      'core/shape.ts': "import type { Size } from './size';\nimport { icons } from 'lucide-react';\nexport interface Shape { size: Size }\nexport const iconCount = Object.keys(icons).length;\n",
      'core/size.ts': "import type { Shape } from './shape';\nexport type Size = number;\nexport const describe = (s: Shape) => String(s.size);\n",
    },
    found: [],
  },
  {
    name: 'core imports neither a feature nor the application root',
    files: {
      'core/shared.ts': "import { page } from '../../orders/TAG/page';\nimport { root } from '../../app/TAG/root';\nexport const shared = () => [page, root];\n",
      'orders/page.ts': 'export const page = 1;\n',
      'app/root.ts': 'export const root = 1;\n',
    },
    found: ['core/shared.ts: import/no-restricted-paths', 'core/shared.ts: import/no-restricted-paths'],
  },
  {
    name: 'a feature imports neither another feature nor the application root',
    files: {
      'delivery/batch.ts': "import { rules } from '../../orders/TAG/rules';\nimport { root } from '../../app/TAG/root';\nexport const batch = () => [rules, root];\n",
      'orders/rules.ts': 'export const rules = 1;\n',
      'app/root.ts': 'export const root = 1;\n',
    },
    found: ['delivery/batch.ts: import/no-restricted-paths', 'delivery/batch.ts: import/no-restricted-paths'],
  },
  {
    name: 'the root imports features and core, and a feature imports core',
    files: {
      'app/table.ts': "import { page } from '../../orders/TAG/page';\nimport { shared } from '../../core/TAG/shared';\nexport const table = [page, shared];\n",
      'orders/page.ts': "import { shared } from '../../core/TAG/shared';\nexport const page = shared;\n",
      'core/shared.ts': 'export const shared = 1;\n',
    },
    found: [],
  },
];

for (const { name, files, found } of CASES) {
  test(name, async () => {
    assert.deepEqual((await lint(files)).sort(), found);
  });
}
