export { apiClient, ApiClient, getImageUrl } from './client';
export { API_BASE_URL, IMAGE_BASE_URL, IMAGE_BUCKET, SERVICE_ORIGIN, UPDATE_BASE_URL } from './config';
export { TOKEN_EXPIRED } from './request';
export type { ProductBody } from './productBody';
export * from './normalize';
export * from './normalizeExtras';
export * from './types';
