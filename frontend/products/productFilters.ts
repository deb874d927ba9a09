// The product list's chips and search, and the stock list's search.
import type { Product } from '../core/api/types';
import { createTextSearch, searchText } from '../core/state/textSearch';
import type { ChipOption } from '../core/ui/FilterChips';
import { isActive, stockState } from './stock';
import { CATEGORY_LABELS, isCategoryCode } from './vocabulary';

export const ALL_CATEGORIES = 'all';

/**
 * "全部", then the distinct non-empty categories of every product, active or
 * not, in the order they first occur. A chip shows the code's label; a value
 * that is not exactly a code (a code in lower case among them) shows itself,
 * so that it reads apart from the code's own chip.
 */
export function categoryChips(products: readonly Product[]): ChipOption[] {
  const seen = new Set<string>();
  for (const { category } of products) if (category) seen.add(category);
  return [
    { value: ALL_CATEGORIES, label: '全部' },
    ...[...seen].map((value) => ({ value, label: isCategoryCode(value) ? CATEGORY_LABELS[value] : value })),
  ];
}

type Field = string | null | undefined;

/** Whether a field holds the text: plain, case-sensitive; a missing field holds nothing. */
const holds = (field: Field, query: string) => typeof field === 'string' && field.includes(query);

/**
 * Plain, case-sensitive substring search over up to three fields; an empty
 * text matches everything. Fixed arguments rather than a list: it runs for
 * every record at every keystroke.
 */
export function textMatches(query: string, a: Field, b?: Field, c?: Field): boolean {
  return query === '' || holds(a, query) || holds(b, query) || holds(c, query);
}

/** What the product list's search looks in, per product of the list: name, package size and brand. */
export const listSearchTexts = (products: readonly Product[]): string[] =>
  products.map((p) => searchText(p.name, p.spec, p.brand));

/** The products at the search's places that are active and in the chosen category, in list order. */
export function listedAt(products: readonly Product[], places: readonly number[], chip: string): Product[] {
  const shown: Product[] = [];
  for (const i of places) {
    const p = products[i];
    if (isActive(p) && (chip === ALL_CATEGORIES || p.category === chip)) shown.push(p);
  }
  return shown;
}

/** Active products whose name, package size or brand holds the text, in the chosen category, in list order. */
export function shownProducts(products: readonly Product[], query: string, chip: string): Product[] {
  return listedAt(products, createTextSearch(listSearchTexts(products))(query), chip);
}

export type StockChip = 'all' | 'low' | 'out';

/** What the stock list's search looks in, per product: name and package size. */
export const stockSearchTexts = (byStock: readonly Product[]): string[] => byStock.map((p) => searchText(p.name, p.spec));

/** The products at the search's places in the chosen stock state, in the order given. */
export function stockedAt(byStock: readonly Product[], places: readonly number[], chip: StockChip): Product[] {
  const shown: Product[] = [];
  for (const i of places) if (chip === 'all' || stockState(byStock[i]) === chip) shown.push(byStock[i]);
  return shown;
}

/** The stock list from the products sorted by stock: found by name or specification, and by state. */
export function stockListOf(byStock: readonly Product[], query: string, chip: StockChip): Product[] {
  return stockedAt(byStock, createTextSearch(stockSearchTexts(byStock))(query), chip);
}
