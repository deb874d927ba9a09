import type { Product } from '../../core/api/types';

/** The grid never draws more tiles than this, however many products match. */
export const GRID_SIZE = 20;

const contains = (value: unknown, search: string) => typeof value === 'string' && value.includes(search);

/**
 * The first 20 active products, in list order, whose name or package size
 * holds the search text as typed (case-sensitive, not trimmed).
 */
export function gridProducts(products: readonly Product[], search: string): Product[] {
  const shown: Product[] = [];
  for (const product of products) {
    if (!product.is_active) continue;
    if (search !== '' && !contains(product.name, search) && !contains(product.spec, search)) continue;
    shown.push(product);
    if (shown.length === GRID_SIZE) break;
  }
  return shown;
}
