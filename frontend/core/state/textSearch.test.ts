import { describe, expect, it } from 'vitest';
import { createTextSearch, searchText } from './textSearch';

describe('searchText', () => {
  it('joins the text fields by line breaks; a missing field or one that is not text holds nothing', () => {
    expect(searchText('复合肥', null, undefined, 50, '金正大')).toBe('复合肥\n\n\n\n金正大');
  });
});

describe('createTextSearch', () => {
  const texts = [
    searchText('商品12', '5kg', '品牌3'),
    searchText('商品123', null, '品牌1'),
    searchText('尿素', '50kg', undefined),
    searchText('商品1', '25kg', '品牌3'),
    searchText('', '', ''),
  ];
  const fresh = (search: string) => createTextSearch(texts)(search);

  it.each([
    ['an empty search matches every text', '', [0, 1, 2, 3, 4]],
    ['a substring of any field', '5k', [0, 3]],
    ['case-sensitive', '5KG', []],
    ['no match runs from one field into the next', '12品牌', []],
  ])('%s', (_case, search, places) => {
    expect(fresh(search)).toEqual(places);
  });

  // One search through a run of keystrokes answers each as a search made afresh.
  it.each([
    ['typed on, then taken back to nothing', ['商', '商品', '商品1', '商品12', '商品123', '商品12', '商品1', '商品', '商', '']],
    ['typed on into no match and back', ['5', '5k', '5kg', '5kgx', '5kg', '5k', '5']],
    ['replaced by a text that neither holds nor extends the last', ['品牌3', '尿素', '50', '品牌1', '商品']],
    ['extended at the front, not only at the end', ['kg', '5kg', '25kg', '0kg', '50kg']],
    ['the same text twice', ['品牌', '品牌', '']],
  ])('%s', (_case, typed) => {
    const search = createTextSearch(texts);
    for (const text of typed) expect([text, search(text)]).toEqual([text, fresh(text)]);
  });
});
