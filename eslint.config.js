// The front end's import boundaries and the rules of hooks. The features
// import the shared layer `core/` and never each other; `core/` imports no
// feature; the application's root `app/` stands above them all, and only it
// names every page. Run by `npm run lint`, and so by scripts/test.sh.

import tsParser from '@typescript-eslint/parser';
import importPlugin from 'eslint-plugin-import';
import reactHooks from 'eslint-plugin-react-hooks';

const FEATURES = ['orders', 'products', 'customers', 'delivery', 'analysis', 'account'];

// The arrows run one way: app/ (the root: the page table, the frame, the
// mounting) -> the features -> core/. A feature changes page through
// navigateTo, and so needs nothing of app/.
const zones = [
  ...FEATURES.flatMap((feature) =>
    FEATURES.filter((other) => other !== feature).map((other) => ({
      target: `./frontend/${feature}`,
      from: `./frontend/${other}`,
      message: `${feature}/ imports core/, not ${other}/.`,
    })),
  ),
  ...FEATURES.map((feature) => ({
    target: `./frontend/${feature}`,
    from: './frontend/app',
    message: `${feature}/ imports core/, not app/.`,
  })),
  {
    target: './frontend/core',
    from: [...FEATURES.map((feature) => `./frontend/${feature}`), './frontend/app'],
    message: 'core/ imports neither a feature nor app/; pages are named by the page table (app/pageTable.ts) alone.',
  },
];

export default [
  { ignores: ['dist/**', 'build/**', 'node_modules/**'] },
  {
    files: ['frontend/**/*.{ts,tsx}'],
    languageOptions: {
      parser: tsParser,
      parserOptions: { ecmaVersion: 'latest', sourceType: 'module', ecmaFeatures: { jsx: true } },
    },
    plugins: { import: importPlugin, 'react-hooks': reactHooks },
    settings: {
      'import/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js', '.mjs'] } },
      // The cycle check follows imports only among our own files: a cycle
      // cannot pass through a package, and reading every module of the
      // packages (lucide-react alone has thousands) took minutes.
      'import/ignore': ['node_modules'],
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'import/no-restricted-paths': ['error', { zones }],
      'import/no-cycle': ['error', { ignoreExternal: true }],
      'import/no-unresolved': 'error',
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
];
