// The main road once under each form in which the service may word its
// records: the client reads every one of them, and the pages show what the
// service holds.

import { after, before, beforeEach, test } from 'node:test';

import { startStandin } from '../lib/standin.mjs';
import { walkMainRoad } from './main-road.mjs';

let standin;

before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(() => standin.control.reset());

const FORMS = [
  ['camelCase keys, wrapped lists, numbers, every field', {}],
  ['snake_case keys', { keys: 'snake' }],
  ['bare lists', { lists: 'bare' }],
  ['numbers as text', { numbers: 'text' }],
  ['optional fields left out', { optional: 'left-out' }],
  ['the details document as an object', { details: 'object' }],
  ['no body where the client needs none (204)', { noContent: true }],
];

for (const [name, forms] of FORMS) {
  test(`the main road with ${name}`, async (t) => {
    await standin.control.setForms(forms);
    await walkMainRoad(t, standin);
  });
}
