import { useCallback, useState } from 'react';

export interface Picture {
  /** What the picture area shows: a data address of the chosen file, or the stored picture's address. */
  preview: string;
  /** The chosen file's content in base64 (after the data address's first comma), for recognition. */
  base64: string;
  /** The chosen file, for the upload. */
  file: File | null;
  /** The user removed the picture the area showed. */
  removed: boolean;
}

/** Reads a file whole as a data address. */
export function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('读取图片失败'));
    reader.readAsDataURL(file);
  });
}

/** A form's picture: starts as `storedPreview` (or nothing); a chosen file replaces it; removal clears it. */
export function usePicture(storedPreview = '') {
  const [picture, setPicture] = useState<Picture>({ preview: storedPreview, base64: '', file: null, removed: false });

  const choose = useCallback(async (file: File) => {
    let dataUrl: string;
    try {
      dataUrl = await readAsDataUrl(file);
    } catch (error) {
      // A file that cannot be read leaves the picture as it was, as choosing nothing does.
      console.error('读取图片失败:', error);
      return;
    }
    setPicture((now) => ({ ...now, preview: dataUrl, base64: dataUrl.slice(dataUrl.indexOf(',') + 1), file }));
  }, []);

  const remove = useCallback(() => setPicture({ preview: '', base64: '', file: null, removed: true }), []);

  return { picture, choose, remove };
}
