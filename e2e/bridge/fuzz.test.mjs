// A bounded fuzz run of the bridge's argument decoding against the real shell:
// random and mutated JSON bodies, malformed JSON and deep nesting for every
// granted command. Every call must settle with an answer or a refusal, and the
// shell must go on answering afterwards. Seeded, so a failure can be replayed
// with SORV_FUZZ_SEED.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startShell } from '../lib/shell.mjs';
import { REPO_ROOT } from '../lib/standin.mjs';
import { ok } from './wire.mjs';

// Commands that start programs or open things on the desktop are left out: a
// mutated body can be a valid request, and a test must not launch programs.
const LEFT_OUT = new Set([
  'plugin:opener|open_url',
  'plugin:opener|reveal_item_in_dir',
  'plugin:shell|open',
  'plugin:shell|spawn',
  'plugin:shell|execute',
  'plugin:notification|notify',
  'plugin:notification|show',
]);
const CASES_PER_COMMAND = 24;
const SEED = Number(process.env.SORV_FUZZ_SEED ?? 20261216);

// A small, fast, seeded generator (mulberry32).
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const KEYS = ['db', 'query', 'values', 'rid', 'key', 'value', 'path', 'paths', 'directory', 'clientConfig', 'url',
  'method', 'headers', 'data', 'options', 'baseDir', 'label', 'event', 'payload', 'id', '__proto__', ''];
const TEXTS = ['', 'sqlite:sorv.db', 'sqlite:../x.db', 'SELECT 1', '../../etc/passwd', '/tmp', 'http://localhost:1/',
  'data:,x', 'file:///etc/passwd', '\u0000', '\ud800', '中文', '%zz', 'a'.repeat(3000)];

function randomValue(random, depth = 0) {
  const pick = Math.floor(random() * (depth > 3 ? 5 : 8));
  switch (pick) {
    case 0: return null;
    case 1: return random() < 0.5;
    case 2: return [0, -1, 1.5, 2 ** 53, -(2 ** 63), 1e308, 4294967296, 7][Math.floor(random() * 8)];
    case 3: return Math.floor(random() * 1e6) - 5e5;
    case 4: return TEXTS[Math.floor(random() * TEXTS.length)];
    case 5: return Array.from({ length: Math.floor(random() * 5) }, () => randomValue(random, depth + 1));
    default: {
      const object = {};
      for (let i = Math.floor(random() * 5); i > 0; i--) object[KEYS[Math.floor(random() * KEYS.length)]] = randomValue(random, depth + 1);
      return object;
    }
  }
}

// Bodies as raw text: valid JSON of any shape, JSON cut or flipped, and nesting
// on both sides of the limit.
function randomBody(random) {
  const text = JSON.stringify(randomValue(random));
  switch (Math.floor(random() * 6)) {
    case 0: return text.slice(0, Math.floor(random() * text.length));
    case 1: {
      const at = Math.floor(random() * text.length);
      return text.slice(0, at) + '{["\\,:}]'[Math.floor(random() * 9)] + text.slice(at + 1);
    }
    case 2: {
      const depth = [127, 128, 129, 5000][Math.floor(random() * 4)];
      return '{"value":' + '['.repeat(depth) + ']'.repeat(depth) + '}';
    }
    default: return text;
  }
}

let shell;
let commands;
before(async () => {
  shell = await startShell();
  const grants = JSON.parse(await readFile(path.join(REPO_ROOT, 'config', 'grants.json'), 'utf8'));
  commands = [...Object.entries(grants.answered), ...Object.entries(grants.unanswered)]
    .flatMap(([service, names]) => names.map((name) => `plugin:${service}|${name}`))
    .filter((command) => !LEFT_OUT.has(command));
});
after(() => shell?.stop());

test(`every granted command settles for random and malformed bodies (seed ${SEED})`, async () => {
  const random = generator(SEED);
  const statuses = new Map();
  await ok(shell, 'plugin:sql|load', { db: 'sqlite:sorv.db' });
  for (const command of commands) {
    const bodies = Array.from({ length: CASES_PER_COMMAND }, () => randomBody(random));
    // A few at once, as the page sends them.
    for (let at = 0; at < bodies.length; at += 6) {
      await Promise.all(bodies.slice(at, at + 6).map(async (body) => {
        const response = await fetch(`${shell.url}ipc/${encodeURIComponent(command)}`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': shell.token },
          body,
          signal: AbortSignal.timeout(15000),
        });
        const text = await response.text();
        assert.ok([200, 400].includes(response.status), `${command} ${body.slice(0, 80)}: ${response.status} ${text}`);
        if (response.status === 400) assert.equal(typeof JSON.parse(text), 'string', `${command}: ${text}`);
        statuses.set(response.status, (statuses.get(response.status) ?? 0) + 1);
      }));
    }
  }
  assert.ok(statuses.get(400) > 0, 'some bodies were refused');
  // Still answering, and still itself (a fuzzed close may have closed the database).
  await ok(shell, 'plugin:sql|load', { db: 'sqlite:sorv.db' });
  assert.equal(await ok(shell, 'plugin:path|join', { paths: ['a', 'b'] }), 'a/b');
  assert.deepEqual(await ok(shell, 'plugin:sql|select', { db: 'sqlite:sorv.db', query: 'SELECT 1 AS one', values: [] }), [{ one: 1 }]);
});
