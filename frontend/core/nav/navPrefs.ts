import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import { NAV_ITEMS, type NavEntry, type NavLayout } from './navItems';

export const NAV_PREFS_KEY = 'sorv-nav-prefs';

export interface NavPrefsState {
  layout: NavLayout;
  navOrder: NavEntry[];
  setLayout: (layout: NavLayout) => void;
  reorder: (from: number, to: number) => void;
  resetOrder: () => void;
}

/** Moves the entry at `from` to `to`, counting over the whole list. */
export function moveEntry<T>(list: readonly T[], from: number, to: number): T[] {
  const next = [...list];
  const [moved] = next.splice(from, 1);
  if (moved === undefined) return next;
  next.splice(to, 0, moved);
  return next;
}

// A store of its own, apart from the application state, because it is the
// only state that survives a restart (local storage, version 0).
export const useNavPrefs = create<NavPrefsState>()(
  persist(
    (set) => ({
      layout: 'default',
      navOrder: [...NAV_ITEMS],
      setLayout: (layout) => set({ layout }),
      reorder: (from, to) => set((s) => ({ navOrder: moveEntry(s.navOrder, from, to) })),
      resetOrder: () => set({ navOrder: [...NAV_ITEMS] }),
    }),
    {
      name: NAV_PREFS_KEY,
      version: 0,
      storage: createJSONStorage(() => localStorage),
      partialize: (s) => ({ layout: s.layout, navOrder: s.navOrder }),
    },
  ),
);
