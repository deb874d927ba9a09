// The main road once under each body a refusal of the service may have, and
// with a token the service stops taking: the user reads the service's own
// words where it sent some, the status where it did not, and nothing changes
// on the service until the second try.

import { after, before, beforeEach, test } from 'node:test';

import { startStandin } from '../lib/standin.mjs';
import { expiredToken, refusedAdjustment, walkMainRoad } from './main-road.mjs';

let standin;

before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(() => standin.control.reset());

const SAID = '更新失败：库存已被他人修改';
const STATUS_ONLY = '更新失败：请求失败 (409)';
const FORMS = [
  ['{message}', 'message', SAID],
  ['{msg}', 'msg', SAID],
  ['{error}', 'error', SAID],
  ['{detail}', 'detail', SAID],
  ['an HTML page', 'html', STATUS_ONLY],
  ['no body at all', 'empty', STATUS_ONLY],
];

for (const [name, errors, toast] of FORMS) {
  test(`the main road when a refusal comes as ${name}`, async (t) => {
    await standin.control.setForms({ errors });
    await walkMainRoad(t, standin, { refusal: (page, s) => refusedAdjustment(page, s, toast) });
  });
}

test('the main road when the service stops taking the token (401 "TOKEN_EXPIRED")', async (t) => {
  await walkMainRoad(t, standin, { refusal: expiredToken });
});
