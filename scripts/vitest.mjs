// Runs the front-end unit tests (`vitest run`) so that the exit code follows
// their assertions. On a loaded machine Vitest gives up on a worker that has
// not started within a minute (a fixed limit of its own): the files it was to
// run never run, and the run fails with no test failed. When that is the only
// fault, those files, and only those, are run once more. A failed test, or an
// error of a file that did run, fails the run as it is.
//
//   node scripts/vitest.mjs [TEST FILE FILTERS...]

import path from 'node:path';

import { startVitest } from 'vitest/node';

const STARTUP_FAILURE = /^\[vitest-pool\]: (Failed to start \S+ worker for test files|Timeout starting \S+ runner)/;

async function run(filters) {
  const vitest = await startVitest('test', filters, { run: true, watch: false });
  if (!vitest) return { ok: false, ran: new Set(), startupOnly: false, planned: [] };
  const files = vitest.state.getFiles();
  const failed = files.some((file) => file.result?.state === 'fail');
  const errors = vitest.state.getUnhandledErrors();
  const startupOnly = !failed && errors.length > 0 && errors.every((error) => STARTUP_FAILURE.test(error?.message ?? ''));
  const ok = !failed && errors.length === 0 && files.length > 0;
  const ran = new Set(files.map((file) => path.resolve(file.filepath)));
  const planned = [...new Set((await vitest.globTestSpecifications(filters)).map((spec) => spec.moduleId))];
  await vitest.close();
  return { ok, ran, startupOnly, planned };
}

const filters = process.argv.slice(2);
const first = await run(filters);
let ok = first.ok;
if (!ok && first.startupOnly) {
  const missing = first.planned.map((file) => path.resolve(file)).filter((file) => !first.ran.has(file));
  if (missing.length) {
    console.log(`\nvitest: ${missing.length} test files never ran (their worker did not start in time); once more:`);
    for (const file of missing) console.log(`  ${path.relative(process.cwd(), file)}`);
    ok = (await run(missing.map((file) => path.relative(process.cwd(), file)))).ok;
  }
}
process.exitCode = ok ? 0 : 1;
