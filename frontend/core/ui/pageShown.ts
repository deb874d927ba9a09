import { createContext, useContext } from 'react';

/**
 * Whether the page is on screen. It is false while the page is kept out of
 * sight behind the sign-in page (the service refused the token): the page
 * keeps its state, and what it draws over the window (dialogs, menus) or
 * hears from it (shortcut keys) waits until it is shown again.
 */
export const PageShown = createContext(true);

export function usePageShown(): boolean {
  return useContext(PageShown);
}
