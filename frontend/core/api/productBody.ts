// The camelCase body with which the service creates or replaces a product.
import type { ProductInput } from './types';
import { randomUuid } from './uuid';

export interface ProductBody {
  id: string;
  name?: string;
  description: string | null;
  price: unknown;
  unit: string;
  category: string;
  stock: unknown;
  imageUrl: string | null;
  specification: string | null;
  productCode?: string | null;
  costPrice: unknown;
  shopId: string | null;
  brand?: string;
  stockAlert?: number;
  updatedAt?: number;
}

/** The create body drops these keys when they are null; the update body sends them. */
const OPTIONAL_ON_CREATE = [
  'description',
  'imageUrl',
  'specification',
  'productCode',
  'costPrice',
  'shopId',
] as const;

// The product forms collect brand and low-stock threshold; without them in the
// body an edit of either would be lost on the service.
function formExtras(input: ProductInput): Pick<ProductBody, 'brand' | 'stockAlert'> {
  const extras: Pick<ProductBody, 'brand' | 'stockAlert'> = {};
  if (input.brand !== undefined && input.brand !== null) extras.brand = input.brand;
  if (input.stock_alert !== undefined && input.stock_alert !== null) extras.stockAlert = input.stock_alert;
  return extras;
}

export function buildCreateProductBody(input: ProductInput, signedInShopId: string | null): ProductBody {
  const body: ProductBody = {
    id: input.id || randomUuid(),
    name: input.name,
    description: input.description ?? null,
    price: input.sell_price ?? input.price ?? 0,
    unit: input.unit ?? 'kg',
    category: input.category ?? 'OTHER',
    stock: input.stock ?? 0,
    imageUrl: input.image_url ?? input.imageUrl ?? null,
    specification: input.spec ?? input.specification ?? null,
    productCode: input.barcode ?? input.productCode ?? null,
    costPrice: input.cost_price ?? input.costPrice ?? null,
    shopId: signedInShopId || (input.shop_id ?? null),
    ...formExtras(input),
    updatedAt: Date.now(),
  };
  if (body.name === undefined) delete body.name;
  for (const key of OPTIONAL_ON_CREATE) {
    if (body[key] === null) delete body[key];
  }
  return body;
}

export function buildUpdateProductBody(id: string, input: ProductInput): ProductBody {
  const body: ProductBody = {
    id,
    name: input.name,
    description: input.description ?? null,
    price: input.sell_price ?? 0,
    unit: input.unit ?? 'kg',
    category: input.category ?? 'OTHER',
    stock: input.stock ?? 0,
    imageUrl: input.image_url ?? null,
    specification: input.spec ?? null,
    costPrice: input.cost_price ?? null,
    shopId: input.shop_id ?? null,
    ...formExtras(input),
  };
  // The edit form changes the barcode as well; left out of the body, the change would be lost on the service.
  if (input.barcode !== undefined && input.barcode !== null) body.productCode = input.barcode;
  if (body.name === undefined) delete body.name;
  return body;
}
