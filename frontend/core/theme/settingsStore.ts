import { Store } from '../bridge/store';

export const SETTINGS_FILE = 'settings.json';

let settings: Promise<Store> | null = null;

/** "settings.json", opened on first use and kept open for the life of the page. */
export function getSettingsStore(): Promise<Store> {
  if (!settings) {
    settings = Store.load(SETTINGS_FILE);
    // A failed open is not remembered, so a later choice can still be stored.
    settings.catch(() => {
      settings = null;
    });
  }
  return settings;
}
