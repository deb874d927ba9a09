import { describe, expect, it } from 'vitest';
import { failureText, failureToast } from './failure';

class ServiceError extends Error {}
const cyclic: Record<string, unknown> = { code: 7 };
cyclic.self = cyclic;

describe('failureText', () => {
  it.each([
    ['an error: its message', new Error('客户已存在'), '客户已存在'],
    ['an error subclass: its message', new ServiceError('TOKEN_EXPIRED'), 'TOKEN_EXPIRED'],
    ['an error without a message: empty', new Error(), ''],
    ['a bridge rejection: the text itself', 'error returned from database: (code: 5) database is locked', 'error returned from database: (code: 5) database is locked'],
    ['an empty text: empty', '', ''],
    ['an object with a message: the message', { message: '请求失败 (500)', status: 500 }, '请求失败 (500)'],
    ['an object without a message: its JSON text', { code: 19, detail: 'NOT NULL' }, '{"code":19,"detail":"NOT NULL"}'],
    ['an object whose message is no text: its JSON text', { message: 42 }, '{"message":42}'],
    ['a list: its JSON text', ['a', 1], '["a",1]'],
    ['a number: its JSON text', 404, '404'],
    ['null: its JSON text', null, 'null'],
    ['undefined, which has no JSON text: its text form', undefined, 'undefined'],
    ['a cyclic object, which has no JSON text: its text form', cyclic, '[object Object]'],
    ['a BigInt, which has no JSON text: its text form', 10n, '10'],
  ] as const)('%s', (_case, error, text) => {
    expect(failureText(error)).toBe(text);
  });
});

describe('failureToast', () => {
  it.each([
    ['保存', new Error('网络错误'), '保存失败：网络错误'],
    ['创建', 'database is locked', '创建失败：database is locked'],
    ['删除', { error: 'in use' }, '删除失败：{"error":"in use"}'],
  ] as const)('%s', (action, error, text) => {
    expect(failureToast(action, error)).toBe(text);
  });
});
