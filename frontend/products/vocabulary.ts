// The product vocabulary every products and inventory page shares: the six
// category codes with their labels, the forms' choices, and the rules that
// turn a stored or recognised category into a label or back into a code.
import type { ProductCategory } from '../core/api/types';

export const CATEGORY_LABELS: Record<ProductCategory, string> = {
  PESTICIDE: '农药',
  FERTILIZER: '化肥',
  SEED: '种子',
  TOOL: '农机',
  FEED: '饲料',
  OTHER: '其他',
};

/** The forms' category choice, in the table's order; "OTHER" is the fallback wherever one must be chosen. */
export const CATEGORY_OPTIONS: readonly { value: ProductCategory; label: string }[] = (
  Object.keys(CATEGORY_LABELS) as ProductCategory[]
).map((value) => ({ value, label: CATEGORY_LABELS[value] }));

/** The forms' unit choices; a product's unit is free text all the same. "袋" is the default. */
export const UNIT_OPTIONS = ['袋', '瓶', '箱', '桶', '公斤', '克', '升', '毫升', '个', '只', '件'] as const;
export const DEFAULT_UNIT = '袋';

export const CATEGORY_BY_LABEL: Record<string, ProductCategory> = Object.fromEntries(
  CATEGORY_OPTIONS.map(({ value, label }) => [label, value]),
);

const hasOwn = (table: object, key: string) => Object.prototype.hasOwnProperty.call(table, key);

/** Whether the value is exactly one of the six codes. */
export function isCategoryCode(value: unknown): value is ProductCategory {
  return typeof value === 'string' && hasOwn(CATEGORY_LABELS, value);
}

/** A category's label: nothing for an empty one, the code's label in any letter case, else the value itself. */
export function categoryLabel(category: string | null | undefined): string | undefined {
  if (!category) return undefined;
  if (isCategoryCode(category)) return CATEGORY_LABELS[category];
  const upper = category.toUpperCase();
  if (isCategoryCode(upper)) return CATEGORY_LABELS[upper];
  return category;
}

/** Any category value as one of the six codes: a code in any letter case, a label, else "OTHER". */
export function normalizeCategory(category: unknown): ProductCategory {
  if (category === null || category === undefined || category === '') return 'OTHER';
  const text = String(category);
  const upper = text.toUpperCase();
  if (isCategoryCode(upper)) return upper;
  if (hasOwn(CATEGORY_BY_LABEL, text)) return CATEGORY_BY_LABEL[text];
  return 'OTHER';
}
