// The front end's import boundaries and the rules of hooks. The features
// import the shared layer `core/` and never each other; `core/` imports no
// feature, except the page table, the one place that names every page. Run by
// `npm run lint`, and so by scripts/test.sh.

import tsParser from '@typescript-eslint/parser';
import importPlugin from 'eslint-plugin-import';
import reactHooks from 'eslint-plugin-react-hooks';

const FEATURES = ['orders', 'products', 'customers', 'delivery', 'analysis', 'account'];

const featureZones = FEATURES.flatMap((feature) =>
  FEATURES.filter((other) => other !== feature).map((other) => ({
    target: `./frontend/${feature}`,
    from: `./frontend/${other}`,
    message: `${feature}/ imports core/, not ${other}/.`,
  })),
);

const coreZones = FEATURES.map((feature) => ({
  target: './frontend/core',
  from: `./frontend/${feature}`,
  message: 'core/ imports no feature; pages are named by the page table (app/pageTable.ts) alone.',
}));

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
      'import/no-restricted-paths': ['error', { zones: featureZones }],
      'import/no-cycle': ['error', { ignoreExternal: true }],
      'import/no-unresolved': 'error',
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
  {
    files: ['frontend/core/**/*.{ts,tsx}'],
    ignores: ['frontend/app/pageTable.ts'],
    rules: {
      'import/no-restricted-paths': ['error', { zones: coreZones }],
    },
  },
];
