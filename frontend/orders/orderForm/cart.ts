// The billing form's cart: one line per product, each change recomputing the
// line's subtotal (to the fen). Every operation gives a new list and leaves the
// old alone.

import type { OrderItem, Product } from '../../core/api/types';
import { fromFen, lineFen, sumFen } from '../../core/format/money';

export interface CartLine {
  /** The order item the line came from; only lines loaded from an edited order have it. */
  id?: string;
  productId: string;
  productName: string;
  spec?: string | null;
  unit?: string;
  /** Above 0 while the line exists. */
  quantity: number;
  unitPrice: number;
  costPrice: number;
  subtotal: number;
}

const subtotalOf = (quantity: number, unitPrice: number) => fromFen(lineFen(quantity, unitPrice));

/** One more of the product: its line grows by 1, or a new line of 1 at its selling price is appended. */
export function addProduct(cart: readonly CartLine[], product: Product): CartLine[] {
  if (cart.some((l) => l.productId === product.id)) {
    return cart.map((l) =>
      l.productId === product.id ? { ...l, quantity: l.quantity + 1, subtotal: subtotalOf(l.quantity + 1, l.unitPrice) } : l,
    );
  }
  const unitPrice = product.sell_price ?? 0;
  const line: CartLine = {
    productId: product.id,
    productName: product.name,
    quantity: 1,
    unitPrice,
    costPrice: product.cost_price ?? 0,
    subtotal: subtotalOf(1, unitPrice),
  };
  // A product record without a package size or unit gives a line without one, and the body then leaves the key out.
  if ('spec' in product) line.spec = product.spec;
  if ('unit' in product) line.unit = product.unit;
  return [...cart, line];
}

/** Quantity q of the product's line; 0 or less removes the line. */
export function setQuantity(cart: readonly CartLine[], productId: string, q: number): CartLine[] {
  if (!(q > 0)) return cart.filter((l) => l.productId !== productId);
  return cart.map((l) => (l.productId === productId ? { ...l, quantity: q, subtotal: subtotalOf(q, l.unitPrice) } : l));
}

export function setUnitPrice(cart: readonly CartLine[], productId: string, price: number): CartLine[] {
  return cart.map((l) => (l.productId === productId ? { ...l, unitPrice: price, subtotal: subtotalOf(l.quantity, price) } : l));
}

/** What the quantity field holds, read as a whole number; anything that is not a number is 0. */
export function typedQuantity(text: string): number {
  const n = Math.trunc(Number(text));
  return Number.isFinite(n) ? n : 0;
}

/** What the price field holds; anything that is not a number is 0. */
export function typedPrice(text: string): number {
  const n = parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

/** The paid amount field's text as money; empty (or not a number) is 0. */
export function paidAmountOf(text: string): number {
  return typedPrice(text);
}

/** The sum of the lines' subtotals, in fen. */
export const cartTotalFen = (cart: readonly CartLine[]) => sumFen(cart.map((l) => l.subtotal));
export const pieceCount = (cart: readonly CartLine[]) => cart.reduce((sum, l) => sum + l.quantity, 0);

/** The cart of an edited order, one line per item as the service holds it. */
export function cartOfItems(items: readonly OrderItem[]): CartLine[] {
  return items.map((item) => {
    const unitPrice = item.unit_price ?? 0;
    return {
      id: item.id,
      productId: item.product_id,
      productName: item.product_name,
      spec: item.spec,
      unit: item.unit,
      quantity: item.quantity,
      unitPrice,
      costPrice: item.cost_price ?? 0,
      subtotal: item.subtotal ?? subtotalOf(item.quantity, unitPrice),
    };
  });
}
