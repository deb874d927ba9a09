import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Product } from '../core/api/types';
import { useAppStore } from '../core/state/appStore';
import { ToastHost } from '../core/ui/ToastHost';
import { ProductDetailPage } from './ProductDetailPage';

const api = vi.hoisted(() => ({ deleteProduct: vi.fn() }));
const cache = vi.hoisted(() => ({ deleteProduct: vi.fn() }));
vi.mock('../core/api/client', () => ({ apiClient: api }));
vi.mock('../core/db/localDb', () => ({ LocalDb: cache }));

const product = (fields: Partial<Product>) =>
  ({ id: 'p1', shop_id: 's', name: '尿素', spec: null, cost_price: null, sell_price: null, stock: null,
    stock_alert: null, image_url: null, is_active: true, created_at: '', updated_at: '', ...fields }) as Product;

function show(listed: Product[], id = 'p1') {
  useAppStore.setState({ products: listed, navParams: { id }, currentPage: 'product-detail' });
  return render(
    <>
      <ProductDetailPage />
      <ToastHost />
    </>,
  );
}

const strip = () => screen.queryByText(/^库存低于预警值/)?.textContent ?? null;
const stockTile = () => screen.getByTestId('stock-tile');

beforeEach(() => {
  api.deleteProduct.mockReset();
  cache.deleteProduct.mockReset().mockResolvedValue(undefined);
});
afterEach(cleanup);

describe('ProductDetailPage', () => {
  it.each([
    { name: 'no threshold and stock 0: low, the strip without a number', fields: { stock: 0 }, strip: '库存低于预警值 ', low: true },
    { name: 'stock at the threshold: low', fields: { stock: 5, stock_alert: 5 }, strip: '库存低于预警值 5', low: true },
    { name: 'stock above the threshold: no strip, green', fields: { stock: 6, stock_alert: 5 }, strip: null, low: false },
    { name: 'a negative stock is low', fields: { stock: -2, stock_alert: 0 }, strip: '库存低于预警值 0', low: true },
  ])('$name', ({ fields, strip: text, low }) => {
    show([product(fields)]);
    expect(strip()).toBe(text);
    expect(stockTile().className).toContain(low ? 'text-orange-600' : 'text-green-600');
  });

  it('shows missing prices as ¥0.00 on both tiles and the stock unit as 件 when none is set', () => {
    show([product({ stock: 3, stock_alert: 1 })]);
    expect(screen.getAllByText('¥0.00')).toHaveLength(2);
    expect(screen.getByText('库存(件)')).toBeTruthy();
  });

  it.each([
    ['a lower-case code shows its label', { category: 'pesticide' }, '分类', '农药'],
    ['free text shows itself', { category: '有机肥' }, '分类', '有机肥'],
    ['a set weight with kg', { weight: 2.5 }, '重量', '2.5kg'],
  ])('basic facts: %s', (_case, fields, label, value) => {
    show([product(fields)]);
    expect(screen.getByText(label).nextSibling?.textContent).toBe(value);
  });

  it.each([
    ['a weight of 0', { weight: 0 }, '重量'],
    ['no weight', { weight: null }, '重量'],
    ['an empty brand', { brand: '' }, '品牌'],
    ['no category', { category: '' }, '分类'],
    ['no specification', { spec: null }, '规格'],
  ])('leaves out %s', (_case, fields, label) => {
    show([product(fields)]);
    expect(screen.queryByText(label)).toBeNull();
  });

  it('shows the first listed product of the id, active or not', () => {
    show([product({ name: '旧款', is_active: false }), product({ name: '同号第二个' })]);
    expect(screen.getByRole('heading', { name: '旧款' })).toBeTruthy();
  });

  it('shows only "商品不存在" for an unknown id and goes back to the list', () => {
    show([product({})], 'missing');
    expect(screen.getByText('商品不存在')).toBeTruthy();
    expect(screen.queryByText('基本信息')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '返回商品列表' }));
    expect(useAppStore.getState().currentPage).toBe('products');
  });

  it('asks before deleting; a refusal sends nothing', () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    show([product({})]);
    fireEvent.click(screen.getByRole('button', { name: /删除/ }));
    expect(confirm).toHaveBeenCalledWith('确定删除《尿素》？此操作不可恢复。');
    expect(api.deleteProduct).not.toHaveBeenCalled();
  });

  it('a refused deletion says so, keeps the product listed and the page open, and frees the button', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    api.deleteProduct.mockRejectedValue(new Error('商品已被订单引用'));
    show([product({})]);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /删除/ }));
    });
    expect(screen.getByText('删除失败：商品已被订单引用')).toBeTruthy();
    expect(cache.deleteProduct).not.toHaveBeenCalled();
    expect(useAppStore.getState().products).toHaveLength(1);
    expect(useAppStore.getState().currentPage).toBe('product-detail');
    expect(screen.getByRole('button', { name: /删除/ }).hasAttribute('disabled')).toBe(false);
  });
});
