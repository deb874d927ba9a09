import { describe, expect, it } from 'vitest';
import type { Product } from '../core/api/types';
import { addRecord, draftOfProduct, editRecord, EMPTY_DRAFT, mergeRecognition, type ProductDraft } from './productDraft';

const draft = (fields: Partial<ProductDraft>): ProductDraft => ({ ...EMPTY_DRAFT, ...fields });

describe('addRecord', () => {
  it.each([
    {
      name: 'everything left as the form starts, but a name',
      fields: { name: '尿素' },
      record: { name: '尿素', spec: null, unit: '袋', category: 'PESTICIDE', brand: null, barcode: null, cost_price: null,
        sell_price: 0, stock: 0, stock_alert: 10, description: null, is_active: true },
    },
    {
      name: 'the name trimmed, every number empty and the threshold cleared',
      fields: { name: '  尿素 ', sell_price: '', cost_price: '', stock: '', stock_alert: '' },
      record: { name: '尿素', sell_price: 0, cost_price: null, stock: 0, stock_alert: 10 },
    },
    {
      name: 'stock and threshold saved as their integer parts, prices as decimals',
      fields: { name: 'a', stock: '7.9', stock_alert: '3.5', sell_price: '12.34', cost_price: '8.5' },
      record: { stock: 7, stock_alert: 3, sell_price: 12.34, cost_price: 8.5 },
    },
    {
      name: 'a negative integer part is cut towards 0',
      fields: { name: 'a', stock: '-2.7' },
      record: { stock: -2 },
    },
    {
      name: 'a threshold of 0 typed by the user stays 0',
      fields: { name: 'a', stock_alert: '0' },
      record: { stock_alert: 0 },
    },
    {
      name: 'negative numbers are saved as typed',
      fields: { name: 'a', sell_price: '-3', cost_price: '-1.5', stock_alert: '-4' },
      record: { sell_price: -3, cost_price: -1.5, stock_alert: -4 },
    },
    {
      name: 'a number written with an exponent',
      fields: { name: 'a', stock: '1e3' },
      record: { stock: 1000 },
    },
    {
      name: 'texts are kept as typed',
      fields: { name: 'a', spec: ' 500g/袋', brand: '金正大', barcode: '690', description: '说明', unit: '瓶', category: 'SEED' },
      record: { spec: ' 500g/袋', brand: '金正大', barcode: '690', description: '说明', unit: '瓶', category: 'SEED' },
    },
    {
      name: 'an empty unit and category fall back',
      fields: { name: 'a', unit: '', category: '' },
      record: { unit: '袋', category: 'OTHER' },
    },
  ])('$name', ({ fields, record }) => {
    expect(addRecord(draft(fields))).toMatchObject(record);
  });
});

describe('editRecord', () => {
  const full = draft({
    name: ' 复合肥 ', spec: '50kg', unit: 'kg', brand: '金正大', category: 'FERTILIZER', barcode: '69', description: '好',
    sell_price: '168', cost_price: '135.5', stock: '7.5', stock_alert: '2.5',
  });

  it('keeps decimals and sends the picture key', () => {
    expect(editRecord(full, 'products/s/p.png')).toEqual({
      name: '复合肥', spec: '50kg', unit: 'kg', brand: '金正大', category: 'FERTILIZER', barcode: '69', description: '好',
      cost_price: 135.5, sell_price: 168, stock: 7.5, stock_alert: 2.5, image_url: 'products/s/p.png',
    });
  });

  it.each([
    ['spec'], ['unit'], ['brand'], ['category'], ['barcode'], ['description'], ['sell_price'], ['cost_price'],
  ] as const)('leaves %s out when it is empty', (key) => {
    expect(editRecord({ ...full, [key]: '' }, null)).not.toHaveProperty(key);
  });

  it.each([
    ['stock', '', 0],
    ['stock', '0', 0],
    ['stock_alert', '', 10],
    ['stock_alert', '0', 0],
    ['stock', '-3.25', -3.25],
  ] as const)('%s typed as %j is sent as %j', (key, text, value) => {
    expect(editRecord({ ...full, [key]: text }, null)[key]).toBe(value);
  });

  it.each([
    ['a stored key', 'products/s/old.png'],
    ['no picture', null],
    ['a removed picture', ''],
  ])('sends %s as it is given', (_case, key) => {
    expect(editRecord(full, key).image_url).toBe(key);
  });
});

describe('draftOfProduct', () => {
  const stored = (fields: Partial<Product>) =>
    ({ id: 'p', name: '尿素', spec: null, cost_price: null, sell_price: null, stock: null, stock_alert: null,
      image_url: null, is_active: true, shop_id: '', created_at: '', updated_at: '', ...fields }) as Product;

  it.each([
    ['missing values', {}, { name: '尿素', spec: '', unit: '袋', brand: '', category: 'OTHER', barcode: '', sell_price: '',
      cost_price: '', stock: '0', stock_alert: '10', description: '' }],
    ['zeros count as present', { sell_price: 0, cost_price: 0, stock: 0, stock_alert: 0 },
      { sell_price: '0', cost_price: '0', stock: '0', stock_alert: '0' }],
    ['decimals as text', { sell_price: 12.5, stock: 7.25 }, { sell_price: '12.5', stock: '7.25' }],
    ['a stored label becomes its code', { category: '化肥' }, { category: 'FERTILIZER' }],
    ['a code in lower case becomes the code', { category: 'seed' }, { category: 'SEED' }],
    ['a category that is neither becomes OTHER', { category: '有机肥' }, { category: 'OTHER' }],
    ['a unit outside the choices stays', { unit: 'kg' }, { unit: 'kg' }],
    ['the cache’s nulls read as empty', { brand: null, barcode: null, description: null }, { brand: '', barcode: '', description: '' }],
  ] as const)('%s', (_case, fields, expected) => {
    expect(draftOfProduct(stored(fields as Partial<Product>))).toMatchObject(expected);
  });
});

describe('mergeRecognition', () => {
  const before = draft({ name: '旧名', spec: '1kg', brand: '旧牌', category: 'SEED', unit: '袋' });

  it.each([
    ['a full answer replaces the five fields, the category as its code',
      { name: '液体水溶肥', spec: '10L', brand: '史丹利', category: '化肥', unit: '桶' },
      { name: '液体水溶肥', spec: '10L', brand: '史丹利', category: 'FERTILIZER', unit: '桶' }],
    ['an empty name and a brand replace only the brand', { name: '', brand: '绿丰' }, { name: '旧名', brand: '绿丰' }],
    ['empty or missing fields leave the form alone', { name: '', spec: null, category: '' }, {}],
    ['a code in any case sets the code', { category: 'pesticide' }, { category: 'PESTICIDE' }],
    ['a category that is neither sets OTHER', { category: '有机肥' }, { category: 'OTHER' }],
    ['a unit outside the choices enters as it came', { unit: 'kg' }, { unit: 'kg' }],
    ['names are not trimmed', { name: ' 草甘膦 ' }, { name: ' 草甘膦 ' }],
    ['other fields of the answer are ignored', { confidence: 0.9, barcode: '69', stock: 3 }, {}],
  ])('%s', (_case, answer, changes) => {
    expect(mergeRecognition(before, answer)).toEqual({ ...before, ...changes });
  });

  it('leaves the draft it was given alone', () => {
    const copy = { ...before };
    mergeRecognition(before, { name: '新' });
    expect(before).toEqual(copy);
  });
});
