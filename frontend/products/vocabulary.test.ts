import { describe, expect, it } from 'vitest';
import { CATEGORY_BY_LABEL, CATEGORY_OPTIONS, categoryLabel, normalizeCategory } from './vocabulary';

describe('categoryLabel', () => {
  it.each([
    ['a code', 'PESTICIDE', '农药'],
    ['the fallback code', 'OTHER', '其他'],
    ['a code in lower case', 'fertilizer', '化肥'],
    ['a code in mixed case', 'Seed', '种子'],
    ['a label, which is no code: itself', '饲料', '饲料'],
    ['free text: itself', '有机肥', '有机肥'],
    ['empty: no label', '', undefined],
    ['null: no label', null, undefined],
    ['missing: no label', undefined, undefined],
    ['an inherited key is no code', 'constructor', 'constructor'],
  ])('%s', (_case, category, label) => {
    expect(categoryLabel(category)).toBe(label);
  });
});

describe('normalizeCategory', () => {
  it.each([
    ['a code stays', 'TOOL', 'TOOL'],
    ['a code in lower case', 'pesticide', 'PESTICIDE'],
    ['a code in mixed case', 'Feed', 'FEED'],
    ['each label becomes its code', '农药', 'PESTICIDE'],
    ['', '化肥', 'FERTILIZER'],
    ['', '种子', 'SEED'],
    ['', '农机', 'TOOL'],
    ['', '饲料', 'FEED'],
    ['', '其他', 'OTHER'],
    ['a label with blanks around it is not exactly a label', ' 化肥', 'OTHER'],
    ['neither code nor label', '有机肥', 'OTHER'],
    ['an inherited key of the label table', 'toString', 'OTHER'],
    ['empty', '', 'OTHER'],
    ['null', null, 'OTHER'],
    ['missing', undefined, 'OTHER'],
  ])('%s: %j gives %s', (_case, category, code) => {
    expect(normalizeCategory(category)).toBe(code);
  });
});

it('the forms offer the six categories in order, and every label maps back to its code', () => {
  expect(CATEGORY_OPTIONS.map((o) => `${o.value}:${o.label}`)).toEqual([
    'PESTICIDE:农药', 'FERTILIZER:化肥', 'SEED:种子', 'TOOL:农机', 'FEED:饲料', 'OTHER:其他',
  ]);
  for (const { value, label } of CATEGORY_OPTIONS) expect(CATEGORY_BY_LABEL[label]).toBe(value);
});
