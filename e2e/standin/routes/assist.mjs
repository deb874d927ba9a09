// Feedback and the picture-based product recognition.

import { fail } from '../http.mjs';
import { newId } from '../store.mjs';

const CATEGORIES = ['suggestion', 'bug', 'complaint', 'other'];

// Whatever the picture, the stand-in "recognises" the same plausible product,
// with its category as a label, the way a recognition service that answers in
// Chinese gives it.
export const RECOGNISED_PRODUCT = { name: '液体水溶肥', spec: '10L', brand: '史丹利', category: '化肥', unit: '桶' };

function feedback(store, { user, body }) {
  const content = String(body.content ?? '').trim();
  if (!content) fail(400, '反馈内容不能为空');
  if (body.images !== undefined && !Array.isArray(body.images)) fail(400, 'images 必须是列表');
  const category = CATEGORIES.includes(body.category) ? body.category : 'suggestion';
  const entry = {
    id: newId(),
    userId: user.id,
    category,
    content,
    images: body.images ?? [],
    platform: body.platform ?? '',
    createdAt: Date.now(),
  };
  store.feedback.push(entry);
  return [201, entry];
}

function recognize(store, { body }) {
  const { image } = body;
  if (image === undefined || image === null || image === '') fail(400, '缺少图片');
  if (typeof image !== 'string' || image.startsWith('data:') || !/^[A-Za-z0-9+/]+={0,2}$/.test(image)) {
    fail(400, '图片必须是 Base64 文本');
  }
  const bytes = Buffer.from(image, 'base64');
  if (bytes.length === 0) fail(400, '图片为空');
  return [200, { ...RECOGNISED_PRODUCT, confidence: 0.92 }];
}

export function assistRoutes(api) {
  api('POST', '/feedback', feedback);
  api('POST', '/ai/recognize-product', recognize);
}
