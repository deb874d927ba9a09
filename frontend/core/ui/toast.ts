export type ToastType = 'success' | 'error' | 'info';

export interface ToastMessage {
  id: number;
  message: string;
  type: ToastType;
}

export const TOAST_LIFETIME_MS = 3500;

type ToastReceiver = (message: string, type: ToastType) => void;

let receiver: ToastReceiver | null = null;

/** Without a mounted host the toast is dropped: nothing is queued for later. */
export function toast(message: string, type: ToastType = 'info'): void {
  receiver?.(message, type);
}

/** Called by the host; returns the function that unregisters it again. */
export function registerToastReceiver(next: ToastReceiver): () => void {
  receiver = next;
  return () => {
    if (receiver === next) receiver = null;
  };
}
