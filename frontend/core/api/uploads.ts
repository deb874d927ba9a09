// The two multipart uploads. They bypass the JSON road: the form sets its own
// content type, and a 401 here leaves the token alone.
import { API_BASE_URL } from './config';
import { imageKeyFromUrl } from './images';
import type { TokenHolder } from './request';
import { exchange } from './transport';
import type { UploadedImage } from './types';

// An answer that is not JSON counts as an empty object; an answer that cannot
// be read at all (a broken connection, the time limit) fails the upload.
async function readJsonOrEmpty(response: Response): Promise<Record<string, unknown>> {
  const text = await response.text();
  try {
    const data: unknown = JSON.parse(text);
    return data !== null && typeof data === 'object' ? (data as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

async function sendForm(holder: TokenHolder, path: string, form: FormData): Promise<Record<string, unknown>> {
  const headers: Record<string, string> = {};
  if (holder.token) headers.Authorization = `Bearer ${holder.token}`;
  return exchange(API_BASE_URL + path, { method: 'POST', headers, body: form }, async (response) => {
    const data = await readJsonOrEmpty(response);
    const refusal = typeof data.error === 'string' && data.error !== '' ? data.error : `上传失败 (${response.status})`;
    if (!response.ok) throw new Error(refusal);
    return data;
  });
}

/** The answered address; "" when the answer names none as text. */
const urlOf = (data: Record<string, unknown>): string => (typeof data.url === 'string' ? data.url : '');

export function decodeBase64(base64: string): Uint8Array<ArrayBuffer> {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** Uploads the picked file; gives the picture's key inside the bucket. */
export async function uploadProductImage(
  holder: TokenHolder,
  productId: string,
  file: File,
): Promise<string> {
  const form = new FormData();
  form.append('file', file);
  const data = await sendForm(holder, `/upload/product/${productId}`, form);
  return imageKeyFromUrl(urlOf(data));
}

/** Uploads Base64 picture data as a JPEG file named fileName. */
export async function uploadImage(
  holder: TokenHolder,
  base64: string,
  fileName: string,
): Promise<UploadedImage> {
  const bytes = decodeBase64(base64); // undecodable text fails before anything is sent
  const form = new FormData();
  form.append('file', new Blob([bytes], { type: 'image/jpeg' }), fileName);
  const data = await sendForm(holder, '/upload/image', form);
  const url = urlOf(data);
  return { url, path: imageKeyFromUrl(url) };
}
