import { Store } from '../bridge/store';

export const AUTH_FILE = 'auth.json';

let auth: Promise<Store> | null = null;

/** "auth.json", opened on first use and kept open for the life of the page. */
export function getAuthStore(): Promise<Store> {
  if (!auth) {
    auth = Store.load(AUTH_FILE);
    auth.catch(() => {
      auth = null;
    });
  }
  return auth;
}
