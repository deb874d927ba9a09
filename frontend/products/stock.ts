// Stock rules of the products and inventory pages, all built on the one
// low-stock rule of the navigation column. Missing stock, threshold and cost
// count as 0 everywhere.
import type { Product } from '../core/api/types';
import { fromFen, lineFen } from '../core/format/money';
import { isLowStock } from '../core/nav/lowStock';

type Stocked = Pick<Product, 'stock' | 'stock_alert'>;

export const stockOf = (product: Pick<Product, 'stock'>): number => product.stock ?? 0;

// The cache gives booleans, the service whatever it sends; a present, non-false flag counts as active,
// as the cache itself stores it.
export const isActive = (product: Pick<Product, 'is_active'>): boolean => Boolean(product.is_active);

export type StockState = 'out' | 'low' | 'normal';

/**
 * The inventory's split of the low-stock set: out of stock at exactly 0, low
 * above 0 and at or below the threshold. A negative stock is neither.
 */
export function stockState(product: Stocked): StockState {
  const stock = stockOf(product);
  if (stock === 0) return 'out';
  return stock > 0 && isLowStock(product) ? 'low' : 'normal';
}

/** How a row of the stock list is marked: like stockState, but a negative stock is drawn as low. */
export function stockRowMark(product: Stocked): StockState {
  const stock = stockOf(product);
  if (stock === 0) return 'out';
  return isLowStock(product) ? 'low' : 'normal';
}

export interface InventoryFigures {
  low: number;
  out: number;
  /** Sum of stock × cost price. */
  value: number;
}

/** The inventory's three counters over the active products, in one pass. */
export function inventoryFigures(products: readonly Product[]): InventoryFigures {
  let low = 0;
  let out = 0;
  let valueFen = 0;
  for (const product of products) {
    if (!isActive(product)) continue;
    const state = stockState(product);
    if (state === 'out') out += 1;
    else if (state === 'low') low += 1;
    // In fen, like every amount; one unreadable amount from the service counts 0 and blanks nothing.
    valueFen += lineFen(stockOf(product), product.cost_price);
  }
  return { low, out, value: fromFen(valueFen) };
}

/** Active products at or below their threshold, in list order: the low-stock page. */
export function lowStockProducts(products: readonly Product[]): Product[] {
  return products.filter((p) => isActive(p) && isLowStock(p));
}

/** The number of active products at or below their threshold. */
export function countActiveLowStock(products: readonly Product[]): number {
  let count = 0;
  for (const product of products) if (isActive(product) && isLowStock(product)) count += 1;
  return count;
}

/**
 * Active products by stock ascending (missing or unreadable as 0); equal
 * stocks keep their order in the list. The list is re-sorted after every
 * pull and adjustment, so this is a counting sort over the ranks of the
 * distinct stocks rather than a comparison sort: a few linear passes and one
 * native sort of plain numbers.
 */
export function activeByStock(products: readonly Product[]): Product[] {
  const active: Product[] = [];
  const stocks: number[] = [];
  for (const product of products) {
    if (!isActive(product)) continue;
    const stock = stockOf(product);
    active.push(product);
    stocks.push(Number.isNaN(stock) ? 0 : stock);
  }
  const distinct = Float64Array.from(stocks).sort();
  const rank = new Map<number, number>();
  for (const value of distinct) if (!rank.has(value)) rank.set(value, rank.size);
  // Where each rank's products start in the result, then each product placed in list order.
  const start = new Uint32Array(rank.size + 1);
  const ranks = new Uint32Array(active.length);
  stocks.forEach((stock, i) => {
    ranks[i] = rank.get(stock)!;
    start[ranks[i] + 1] += 1;
  });
  for (let r = 1; r < start.length; r += 1) start[r] += start[r - 1];
  const sorted = new Array<Product>(active.length);
  for (let i = 0; i < active.length; i += 1) sorted[start[ranks[i]]++] = active[i];
  return sorted;
}

/** The stock typed into the adjustment field, read as a decimal; null for an empty, unreadable or negative text. */
export function parseStockText(text: string): number | null {
  if (text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) && value >= 0 ? value : null;
}
