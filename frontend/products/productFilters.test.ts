import { describe, expect, it } from 'vitest';
import type { Product } from '../core/api/types';
import { cardSubtitle } from './ProductCard';
import { categoryChips, shownProducts, stockListOf } from './productFilters';

const product = (id: string, fields: Partial<Product> = {}) =>
  ({ id, name: id, spec: null, is_active: true, category: 'OTHER', ...fields }) as Product;

const LIST = [
  product('草甘膦', { spec: '500ml', brand: '绿丰', category: 'PESTICIDE', barcode: '6901', description: '除草' }),
  product('复合肥', { spec: '50kg', brand: '金正大', category: 'FERTILIZER' }),
  product('旧杀菌剂', { category: 'SEED', is_active: false }),
  product('吡虫啉', { category: 'pesticide' }),
  product('地膜', { category: '' }),
  product('尿素', { brand: 'Stanley', category: 'FERTILIZER' }),
];

describe('categoryChips', () => {
  it('starts with "全部", then each category of every product once, as first met; lower-case codes show themselves', () => {
    expect(categoryChips(LIST)).toEqual([
      { value: 'all', label: '全部' },
      { value: 'PESTICIDE', label: '农药' },
      { value: 'FERTILIZER', label: '化肥' },
      { value: 'SEED', label: '种子' },
      { value: 'pesticide', label: 'pesticide' },
    ]);
  });
});

describe('shownProducts', () => {
  it.each([
    ['every active product in list order', '', 'all', ['草甘膦', '复合肥', '吡虫啉', '地膜', '尿素']],
    ['by name', '复合', 'all', ['复合肥']],
    ['by specification', '500ml', 'all', ['草甘膦']],
    ['by brand only', '金正大', 'all', ['复合肥']],
    ['not by barcode', '6901', 'all', []],
    ['not by description', '除草', 'all', []],
    ['case-sensitive', 'stanley', 'all', []],
    ['exactly the chip’s category', '', 'PESTICIDE', ['草甘膦']],
    ['a lower-case code is its own chip', '', 'pesticide', ['吡虫啉']],
    ['a chip whose products are all inactive shows nothing', '', 'SEED', []],
    ['search and chip together', '尿', 'FERTILIZER', ['尿素']],
    ['blanks are searched as typed', ' ', 'all', []],
  ])('%s', (_case, query, chip, names) => {
    expect(shownProducts(LIST, query, chip).map((p) => p.name)).toEqual(names);
  });
});

describe('cardSubtitle', () => {
  it.each([
    ['the package size', { spec: '1kg', category: 'SEED' }, '1kg'],
    ['else the label of a code', { spec: null, category: 'SEED' }, '种子'],
    ['a lower-case code is not a code here', { spec: null, category: 'seed' }, '—'],
    ['free text is no label', { spec: '', category: '有机肥' }, '—'],
    ['nothing at all', { spec: null }, '—'],
  ])('%s', (_case, fields, text) => {
    expect(cardSubtitle(fields as Product)).toBe(text);
  });
});

describe('stockListOf', () => {
  const byStock = [
    product('负库存', { stock: -2, stock_alert: 5 }),
    product('断货A', { stock: 0, spec: '50kg' }),
    product('低库存', { stock: 3, stock_alert: 5, brand: '金正大' }),
    product('正常', { stock: 9, stock_alert: 5 }),
  ];
  it.each([
    ['全部 keeps the given order, the negative stock included', '', 'all', ['负库存', '断货A', '低库存', '正常']],
    ['低库存 leaves out the negative stock', '', 'low', ['低库存']],
    ['断货 is exactly 0', '', 'out', ['断货A']],
    ['by name', '断货', 'all', ['断货A']],
    ['by specification', '50kg', 'all', ['断货A']],
    ['not by brand', '金正大', 'all', []],
    ['search and chip together', '低', 'out', []],
  ] as const)('%s', (_case, query, chip, names) => {
    expect(stockListOf(byStock, query, chip).map((p) => p.name)).toEqual(names);
  });
});
