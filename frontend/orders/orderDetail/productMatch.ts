// Entries of the details document name products loosely (an id, a name, or a
// name that only resembles the product's); these find the product whose
// picture they show.
import type { Product } from '../../core/api/types';

const text = (value: unknown) => (typeof value === 'string' ? value : value == null ? '' : String(value));

/** By id, else by equal name, else by a name that contains the other or is contained in it: first match at each stage. */
export function productByStages(products: readonly Product[], id: unknown, name: unknown): Product | undefined {
  const wantedId = text(id);
  const wantedName = text(name);
  return (
    (wantedId ? products.find((p) => p.id === wantedId) : undefined) ??
    (wantedName ? products.find((p) => p.name === wantedName) : undefined) ??
    (wantedName ? products.find((p) => !!p.name && (p.name.includes(wantedName) || wantedName.includes(p.name))) : undefined)
  );
}

/** The first product that matches the id or the name (or, with `contains`, whose name contains it). */
export function productByAny(
  products: readonly Product[],
  ids: unknown[],
  name: unknown,
  { contains = false } = {},
): Product | undefined {
  const wantedIds = ids.map(text).filter(Boolean);
  const wantedName = text(name);
  return products.find(
    (p) =>
      wantedIds.includes(p.id) ||
      (wantedName !== '' && (p.name === wantedName || (contains && p.name.includes(wantedName)))),
  );
}
