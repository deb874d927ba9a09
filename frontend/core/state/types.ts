// The page switch's keys and parameters, and the state of the pull.

export const PAGE_IDS = [
  'home',
  'orders',
  'order-detail',
  'order-create',
  'order-edit',
  'products',
  'product-detail',
  'product-add',
  'product-edit',
  'inventory',
  'stock-alert',
  'customers',
  'customer-detail',
  'customer-create',
  'customer-edit',
  'delivery',
  'delivery-task-list',
  'delivery-task-detail',
  'delivery-batch-detail',
  'profit-stats',
  'region-analysis',
  'staff',
  'shop-info',
  'user-profile',
  'settings',
  'feedback',
] as const;

export type PageId = (typeof PAGE_IDS)[number];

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
