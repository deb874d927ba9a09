// The single road of every JSON call to the service, through the browser
// view's own HTTP client.
import { API_BASE_URL } from './config';
import { exchange } from './transport';

export interface TokenHolder {
  token: string | null;
  /** Told once when the service refuses the token this holder still held. */
  tokenExpired?(): void;
}

export const TOKEN_EXPIRED = 'TOKEN_EXPIRED';

export interface JsonInit {
  method?: string;
  body?: string;
  headers?: Record<string, string>;
}

function failureMessage(text: string, fallback: string): string {
  try {
    const data = JSON.parse(text) as Record<string, unknown> | null;
    const field = data?.message || data?.error || data?.msg || data?.detail;
    if (!field) return text || fallback;
    return typeof field === 'string' ? field : JSON.stringify(field);
  } catch {
    return fallback;
  }
}

export async function requestJson<T>(holder: TokenHolder, path: string, init: JsonInit = {}): Promise<T> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json', ...init.headers };
  const sentToken = holder.token;
  if (sentToken) headers.Authorization = `Bearer ${sentToken}`;
  return exchange(API_BASE_URL + path, { ...init, headers }, async (response) => {
    if (response.status === 401) {
      // Only the token this request carried is dropped: one given to the
      // client meanwhile (a new sign-in) stays, and the holder hears of the
      // expiry once, not once per request that was in flight with it.
      if (sentToken && holder.token === sentToken) {
        holder.token = null;
        holder.tokenExpired?.();
      }
      throw new Error(TOKEN_EXPIRED);
    }
    if (!response.ok) {
      let message = `请求失败 (${response.status})`;
      try {
        const text = await response.text();
        console.error(`[API] ${init.method ?? 'GET'} ${path} ${response.status}:`, text);
        message = failureMessage(text, message);
      } catch {
        // An unreadable answer keeps the status message.
      }
      throw new Error(message);
    }
    const text = await response.text();
    return (text === '' ? {} : JSON.parse(text)) as T;
  });
}
