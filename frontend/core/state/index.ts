export { navigateTo, useAppStore, type AppState } from './appStore';
export { PAGE_IDS, type NavParams, type PageId, type SyncStatus } from './types';
