// The product list's chips and search.
import type { Product } from '../core/api/types';
import type { ChipOption } from './FilterChips';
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
 * every product at every keystroke.
 */
export function textMatches(query: string, a: Field, b?: Field, c?: Field): boolean {
  return query === '' || holds(a, query) || holds(b, query) || holds(c, query);
}

/** Active products whose name, specification or brand holds the text, in the chosen category, in list order. */
export function shownProducts(products: readonly Product[], query: string, chip: string): Product[] {
  return products.filter(
    (p) =>
      isActive(p) &&
      (chip === ALL_CATEGORIES || p.category === chip) &&
      textMatches(query, p.name, p.spec, p.brand),
  );
}

export type StockChip = 'all' | 'low' | 'out';

/** The stock list from the products sorted by stock: found by name or specification, and by state. */
export function stockListOf(byStock: readonly Product[], query: string, chip: StockChip): Product[] {
  return byStock.filter((p) => (chip === 'all' || stockState(p) === chip) && textMatches(query, p.name, p.spec));
}
