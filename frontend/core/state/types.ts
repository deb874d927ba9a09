// The page keys and parameters, and the state of the pull.

// Every page key of the application, with the navigation entry lit while
// that page is shown: its own, its family's, or none. The page table of the
// application's root gives every key its component, so a key added here
// without a page does not compile; and a page cannot be added without saying
// which entry it lights.
const PAGE_KEYS = {
  home: 'home',
  orders: 'orders',
  'order-detail': 'orders',
  'order-create': 'orders',
  'order-edit': 'orders',
  products: 'products',
  'product-detail': 'products',
  'product-add': 'products',
  'product-edit': 'products',
  inventory: 'inventory',
  'stock-alert': 'inventory',
  customers: 'customers',
  'customer-detail': 'customers',
  'customer-create': 'customers',
  'customer-edit': null,
  delivery: 'delivery',
  'delivery-task-list': 'delivery',
  'delivery-task-detail': 'delivery',
  'delivery-batch-detail': null,
  'profit-stats': 'profit-stats',
  'region-analysis': 'region-analysis',
  staff: null,
  'shop-info': null,
  'user-profile': null,
  settings: 'settings',
  feedback: null,
} as const;

export type PageId = keyof typeof PAGE_KEYS;

/** The navigation entry lit on each page; typed so that every entry named is a page key. */
export const LIT_NAV_ENTRY: { readonly [K in PageId]: PageId | null } = PAGE_KEYS;

/** Page parameters; replaced whole at every page change. */
export interface NavParams {
  id?: string;
  customerId?: string;
  returnTo?: PageId;
  mode?: 'edit';
  batchId?: string;
  orderId?: string;
}

export interface SyncStatus {
  is_syncing: boolean;
  /** When the last successful pull since start received its lists (ISO text). */
  last_synced_at?: string;
}
