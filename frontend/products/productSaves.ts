// The service steps of the two product forms beyond the plain write road:
// the new product's picture, and recognition.
import { apiClient } from '../core/api/client';
import type { Product, ProductInput } from '../core/api/types';
import { failureText } from '../core/format/failure';
import { toast } from '../core/ui/toast';
import type { RecognitionAnswer } from './productDraft';

export const PICTURE_NOT_SAVED = '商品已创建，图片上传失败：';

/**
 * Creates the product, then uploads the chosen picture and attaches it. The
 * product exists once the creation has answered; a failed picture step keeps
 * it without a picture and says so, since the user chose one.
 */
export async function createWithPicture(record: ProductInput, file: File | null): Promise<Product> {
  const created = await apiClient.createProduct(record);
  if (!file || !created.id) return created;
  try {
    const key = await apiClient.uploadProductImage(created.id, file);
    return await apiClient.updateProduct(created.id, { ...created, image_url: key });
  } catch (error) {
    console.error('上传商品图片失败:', error);
    toast(PICTURE_NOT_SAVED + failureText(error), 'info');
    return created;
  }
}

/** Asks the service what the picture shows; an answer that is no object reads as one without fields. */
export async function recognise(base64: string): Promise<RecognitionAnswer> {
  const answer = await apiClient.recognizeProductByImage<unknown>(base64);
  return answer !== null && typeof answer === 'object' ? (answer as RecognitionAnswer) : {};
}
