// Entries of the details document name products loosely (an id, a name, or a
// name that only resembles the product's); these find the product whose
// picture they show. A page of a large order asks for hundreds of entries
// against thousands of products, so ids and names are looked up in an index
// built once per product list; only a name that merely resembles one is
// looked for along the list.
import type { Product } from '../../core/api/types';
import { memoOnList } from '../../core/state/selectors';

const text = (value: unknown) => (typeof value === 'string' ? value : value == null ? '' : String(value));

interface ProductIndex {
  /** The place of the first product with each id, and with each name. */
  byId: Map<unknown, number>;
  byName: Map<unknown, number>;
}

const indexOf = memoOnList((products: readonly Product[]): ProductIndex => {
  const byId = new Map<unknown, number>();
  const byName = new Map<unknown, number>();
  products.forEach((p, place) => {
    if (!byId.has(p.id)) byId.set(p.id, place);
    if (!byName.has(p.name)) byName.set(p.name, place);
  });
  return { byId, byName };
});

/** By id, else by equal name, else by a name that contains the other or is contained in it: first match at each stage. */
export function productByStages(products: readonly Product[], id: unknown, name: unknown): Product | undefined {
  const wantedId = text(id);
  const wantedName = text(name);
  const { byId, byName } = indexOf(products);
  const place = (wantedId ? byId.get(wantedId) : undefined) ?? (wantedName ? byName.get(wantedName) : undefined);
  if (place !== undefined) return products[place];
  return wantedName ? products.find((p) => !!p.name && (p.name.includes(wantedName) || wantedName.includes(p.name))) : undefined;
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
  const { byId, byName } = indexOf(products);
  // The earliest of the exact matches; a resembling name can only come before it.
  let first = Infinity;
  for (const place of [...wantedIds.map((id) => byId.get(id)), wantedName !== '' ? byName.get(wantedName) : undefined]) {
    if (place !== undefined && place < first) first = place;
  }
  if (contains && wantedName !== '') {
    for (let place = 0; place < Math.min(first, products.length); place += 1) {
      if (products[place].name.includes(wantedName)) return products[place];
    }
  }
  return first === Infinity ? undefined : products[first];
}
