// The product forms' fields, held as text while a form is open, and the
// records each form builds from them at a save.
import type { Product, ProductInput } from '../core/api/types';
import { DEFAULT_UNIT, normalizeCategory } from './vocabulary';

export interface ProductDraft {
  name: string;
  spec: string;
  unit: string;
  brand: string;
  category: string;
  barcode: string;
  sell_price: string;
  cost_price: string;
  stock: string;
  stock_alert: string;
  description: string;
}

export const DEFAULT_STOCK_ALERT = 10;

export const EMPTY_DRAFT: ProductDraft = {
  name: '',
  spec: '',
  unit: DEFAULT_UNIT,
  brand: '',
  category: 'PESTICIDE',
  barcode: '',
  sell_price: '',
  cost_price: '',
  stock: '',
  stock_alert: String(DEFAULT_STOCK_ALERT),
  description: '',
};

// A stored 0 is a value ("0"), not an empty field.
const textOf = (value: unknown, otherwise = ''): string =>
  value === null || value === undefined ? otherwise : String(value);

/** The edit form's fields from a stored product. */
export function draftOfProduct(product: Product): ProductDraft {
  return {
    name: textOf(product.name),
    spec: textOf(product.spec),
    unit: product.unit || DEFAULT_UNIT,
    brand: textOf(product.brand),
    category: normalizeCategory(product.category),
    barcode: textOf(product.barcode),
    sell_price: textOf(product.sell_price),
    cost_price: textOf(product.cost_price),
    stock: textOf(product.stock, '0'),
    stock_alert: textOf(product.stock_alert, String(DEFAULT_STOCK_ALERT)),
    description: textOf(product.description),
  };
}

/** The name as it is saved; empty means the form may not be saved. */
export const savedName = (draft: ProductDraft): string => draft.name.trim();

// Number fields give their text as typed ("" while empty); a text that still
// does not read as a number counts as empty, so nothing unreadable is sent.
function decimal(text: string): number | undefined {
  if (text.trim() === '') return undefined;
  const value = Number(text);
  return Number.isFinite(value) ? value : undefined;
}

function integerPart(text: string): number | undefined {
  const value = decimal(text);
  return value === undefined ? undefined : Math.trunc(value);
}

const textOrNull = (text: string): string | null => (text === '' ? null : text);

/** The add form's record: whole numbers for stock and threshold, defaults for what is left empty. */
export function addRecord(draft: ProductDraft): ProductInput {
  return {
    name: savedName(draft),
    spec: textOrNull(draft.spec),
    unit: draft.unit || DEFAULT_UNIT,
    category: draft.category || 'OTHER',
    brand: textOrNull(draft.brand),
    barcode: textOrNull(draft.barcode),
    cost_price: decimal(draft.cost_price) ?? null,
    sell_price: decimal(draft.sell_price) ?? 0,
    stock: integerPart(draft.stock) ?? 0,
    stock_alert: integerPart(draft.stock_alert) ?? DEFAULT_STOCK_ALERT,
    description: textOrNull(draft.description),
    is_active: true,
  };
}

/**
 * The edit form's record: decimals kept, empty text fields and prices left
 * out (the product body then sends its defaults), and the picture's key.
 */
export function editRecord(draft: ProductDraft, imageKey: string | null): ProductInput {
  const record: ProductInput = { name: savedName(draft) };
  for (const key of ['spec', 'unit', 'brand', 'category', 'barcode', 'description'] as const) {
    if (draft[key] !== '') record[key] = draft[key];
  }
  for (const key of ['cost_price', 'sell_price'] as const) {
    const value = decimal(draft[key]);
    if (value !== undefined) record[key] = value;
  }
  record.stock = decimal(draft.stock) ?? 0;
  record.stock_alert = decimal(draft.stock_alert) ?? DEFAULT_STOCK_ALERT;
  record.image_url = imageKey;
  return record;
}

/** A recognition answer; the forms read these fields and ignore any other. */
export interface RecognitionAnswer {
  [field: string]: unknown;
  name?: unknown;
  spec?: unknown;
  brand?: unknown;
  category?: unknown;
  unit?: unknown;
}

const present = (value: unknown): value is string | number =>
  (typeof value === 'string' && value !== '') || typeof value === 'number';

/**
 * The form after a recognition answer: each non-empty answer field replaces
 * the form's, unchanged (a unit outside the choices stays as it came, names
 * are not trimmed); the category becomes one of the codes.
 */
export function mergeRecognition(draft: ProductDraft, answer: RecognitionAnswer): ProductDraft {
  const next = { ...draft };
  for (const key of ['name', 'spec', 'brand', 'unit'] as const) {
    const value = answer[key];
    if (present(value)) next[key] = String(value);
  }
  if (present(answer.category)) next.category = normalizeCategory(answer.category);
  return next;
}
