// The grants name the window "main": a call is matched on the label of the
// window that made it, so a window labelled otherwise is refused.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { bundleClients } from '../bridge/bundle.mjs';
import { exitOf, startDesktop } from './harness.mjs';

let desktop;
let script;

before(async () => {
  script = await bundleClients();
  desktop = await startDesktop();
});

after(() => desktop?.stop());

async function callFromWindowLabelled(label) {
  const app = desktop.start({ binary: 'sorv-faulty', control: true, extraEnv: { SORV_TEST_WINDOW_LABEL: label } });
  const control = await desktop.control();
  try {
    await control.pageReady();
    return await control.evalJs(`(0, eval)(${JSON.stringify(script)});
      return window.SorvClients.invoke('plugin:path|join', { paths: ['a', 'b'] }).catch((e) => ({ refused: e }));`);
  } finally {
    await control.send('tray-menu quit').catch(() => {});
    control.close();
    assert.equal(await exitOf(app, 10000), 0);
  }
}

test('a window whose label is not exactly "main" is refused by the grants', async () => {
  for (const [label, answer] of [
    ['main', 'a/b'],
    ['Main', { refused: 'Command plugin:path|join not allowed by ACL' }],
    ['main2', { refused: 'Command plugin:path|join not allowed by ACL' }],
  ]) {
    assert.deepEqual(await callFromWindowLabelled(label), answer, label);
  }
});
