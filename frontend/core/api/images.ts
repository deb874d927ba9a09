// Records keep image keys inside the service's bucket, never full addresses.
import { IMAGE_BASE_URL, IMAGE_BUCKET } from './config';

const BUCKET_PREFIX = `${IMAGE_BASE_URL}/${IMAGE_BUCKET}/`;

/** The address of an image key; "" for none, and full addresses pass through. */
export function getImageUrl(key: string | null | undefined): string {
  if (!key) return '';
  if (key.startsWith('http')) return key;
  return BUCKET_PREFIX + key;
}

/** Cuts an uploaded image's address back to its key inside the bucket. */
export function imageKeyFromUrl(url: string): string {
  return url.startsWith(BUCKET_PREFIX) ? url.slice(BUCKET_PREFIX.length) : url;
}
