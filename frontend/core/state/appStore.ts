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

// Writes a pull into the cache, in one transaction; nobody waits for it.
// Write-backs run one after the other, and one whose pull a later pull has
// overtaken while it waited is not run: the later one replaces the rows whole.
// A failed write-back leaves the cache as it was (the next pull tries again)
// and is logged once; so are the records that the cache cannot hold, which
// are left out. Nothing is written once another user has taken the cache over.
let writing: Promise<void> = Promise.resolve();
let newestPull = 0;

function writeBack([products, customers, orders]: Lists, syncedAt: string, owner: string | null): Promise<void> {
  const pull = ++newestPull;
  const run = writing.then(async () => {
    if (pull !== newestPull || cacheOwner() !== owner) return;
    try {
      const skipped = await LocalDb.writePull({ products, customers, orders }, syncedAt);
      for (const [table, count] of Object.entries(skipped)) {
        console.error(`写入本地缓存时略过 ${count} 条没有名称的记录 (${table})`);
      }
    } catch (error) {
      console.error('写入本地缓存失败:', failureText(error));
    }
  });
  writing = run;
  return run;
}

/** Resolves once every write-back begun so far has ended. */
export function writeBacksSettled(): Promise<void> {
  return writing;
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
