// The application store: the shop's three lists, the state of the pull and the
// page switch. Synchronisation only pulls; pages change the service first and
// then put the result here through the setters.
import { create } from 'zustand';
import { apiClient } from '../api/client';
import type { Customer, Order, Product } from '../api/types';
import { LocalDb } from '../db/localDb';
import type { NavParams, PageId, SyncStatus } from './types';

export type { NavParams, PageId, SyncStatus } from './types';

export interface AppState {
  products: Product[];
  customers: Customer[];
  orders: Order[];
  loading: boolean;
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

// Writes a pull into the cache one row at a time. Nobody waits for it, and a
// row that fails is skipped: the next pull brings it again.
async function writeBack(products: Product[], customers: Customer[], orders: Order[], syncedAt: string) {
  const ignore = () => undefined;
  for (const product of products) await LocalDb.upsertProduct(product).catch(ignore);
  for (const customer of customers) await LocalDb.upsertCustomer(customer).catch(ignore);
  for (const order of orders) await LocalDb.upsertOrder(order).catch(ignore);
  await LocalDb.setSyncMeta('last_synced_at', syncedAt).catch(ignore);
}

export const useAppStore = create<AppState>()((set, get) => ({
  products: [],
  customers: [],
  orders: [],
  loading: false,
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
      set({ products, customers, orders });
    } catch (error) {
      console.error('从本地加载失败:', error);
    }
  },

  syncFromServer: async () => {
    set((state) => ({ syncStatus: { ...state.syncStatus, is_syncing: true } }));
    let lists: [Product[], Customer[], Order[]];
    try {
      lists = await Promise.all([apiClient.getProducts(), apiClient.getCustomers(), apiClient.getOrders()]);
    } catch {
      // A failed pull changes nothing but the syncing flag; the lists stay.
      set((state) => ({ syncStatus: { ...state.syncStatus, is_syncing: false } }));
      return;
    }
    const [products, customers, orders] = lists;
    const syncedAt = new Date().toISOString();
    set({ products, customers, orders, syncStatus: { is_syncing: false, last_synced_at: syncedAt } });
    void writeBack(products, customers, orders, syncedAt);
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
