// The application store: the shop's three lists, the state of the pull and the
// page switch. Synchronisation only pulls; pages change the service first and
// then put the result here through the setters.
import { create } from 'zustand';
import { apiClient } from '../api/client';
import type { Customer, Order, Product } from '../api/types';
import { cacheOwner } from '../db/cacheOwner';
import { LocalDb } from '../db/localDb';
import { failureText } from '../format/failure';
import type { NavParams, PageId, SyncStatus } from './types';

export type { NavParams, PageId, SyncStatus } from './types';

export interface AppState {
  products: Product[];
  customers: Customer[];
  orders: Order[];
  loading: boolean;
  /**
   * True from start, and again whenever loadFromLocal has filled the lists
   * from the cache, until the pull after it has ended, well or not: until
   * then an empty list only means that the service's has not come yet.
   */
  awaitingPull: boolean;
  syncStatus: SyncStatus;
  currentPage: PageId;
  navParams: NavParams;

  navigateTo: (page: PageId, params?: NavParams) => void;
  setProducts: (products: Product[]) => void;
  setCustomers: (customers: Customer[]) => void;
  setOrders: (orders: Order[]) => void;
  /** Fills the lists from the cache; never fails. */
  loadFromLocal: () => Promise<void>;
  /** Replaces the lists with the service's; never fails. */
  syncFromServer: () => Promise<void>;
  refreshAll: () => Promise<void>;
}

type Lists = [Product[], Customer[], Order[]];

// Writes a pull into the cache. Nobody waits for it. The lists came whole, so
// the rows the service no longer holds go first; then every row is written,
// one at a time. A row that fails is skipped (the next pull brings it again),
// and each kind of failure is logged once, with the number of writes it hit.
// It stops when another user has taken the cache over meanwhile.
async function writeBack([products, customers, orders]: Lists, syncedAt: string, owner: string | null) {
  const failures = new Map<string, number>();
  const note = (error: unknown) => {
    const text = failureText(error);
    failures.set(text, (failures.get(text) ?? 0) + 1);
  };
  const writes: (() => Promise<void>)[] = [
    () => LocalDb.keepOnly('products', products.map((p) => p.id)),
    () => LocalDb.keepOnly('customers', customers.map((c) => c.id)),
    () => LocalDb.keepOnly('orders', orders.map((o) => o.id)),
    ...products.map((product) => () => LocalDb.upsertProduct(product)),
    ...customers.map((customer) => () => LocalDb.upsertCustomer(customer)),
    ...orders.map((order) => () => LocalDb.upsertOrder(order)),
    () => LocalDb.setSyncMeta('last_synced_at', syncedAt),
  ];
  for (const write of writes) {
    if (cacheOwner() !== owner) break;
    await write().catch(note);
  }
  for (const [text, count] of failures) console.error(`写入本地缓存失败 (${count} 次):`, text);
}

export const useAppStore = create<AppState>()((set, get) => ({
  products: [],
  customers: [],
  orders: [],
  loading: false,
  awaitingPull: true,
  syncStatus: { is_syncing: false },
  currentPage: 'home',
  navParams: {},

  navigateTo: (page, params = {}) => set({ currentPage: page, navParams: params }),
  setProducts: (products) => set({ products }),
  setCustomers: (customers) => set({ customers }),
  setOrders: (orders) => set({ orders }),

  loadFromLocal: async () => {
    try {
      const [products, customers, orders] = await Promise.all([
        LocalDb.getProducts(),
        LocalDb.getCustomers(),
        LocalDb.getOrders(),
      ]);
      set({ products, customers, orders, awaitingPull: true });
    } catch (error) {
      console.error('从本地加载失败:', error);
    }
  },

  syncFromServer: async () => {
    set((state) => ({ syncStatus: { ...state.syncStatus, is_syncing: true } }));
    const owner = cacheOwner();
    const endSyncing = () =>
      set((state) => ({ awaitingPull: false, syncStatus: { ...state.syncStatus, is_syncing: false } }));
    let lists: Lists;
    try {
      lists = await Promise.all([apiClient.getProducts(), apiClient.getCustomers(), apiClient.getOrders()]);
    } catch {
      // A failed pull changes nothing but the syncing flag; the lists stay.
      endSyncing();
      return;
    }
    // Another user signed in while these lists travelled: they are not theirs.
    if (cacheOwner() !== owner) {
      endSyncing();
      return;
    }
    const [products, customers, orders] = lists;
    const syncedAt = new Date().toISOString();
    set({ products, customers, orders, awaitingPull: false, syncStatus: { is_syncing: false, last_synced_at: syncedAt } });
    void writeBack(lists, syncedAt, owner);
  },

  refreshAll: async () => {
    set({ loading: true });
    try {
      await get().loadFromLocal();
      await get().syncFromServer();
    } finally {
      set({ loading: false });
    }
  },
}));

/** Switches the page from outside React. */
export function navigateTo(page: PageId, params: NavParams = {}): void {
  useAppStore.getState().navigateTo(page, params);
}
