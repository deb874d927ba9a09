// Feedback and the picture-based product recognition.

import { createHash } from 'node:crypto';

import { fail } from '../http.mjs';
import { newId } from '../store.mjs';

const CATEGORIES = ['suggestion', 'bug', 'complaint', 'other'];

// The stand-in "recognises" a picture by its bytes: the same picture always
// gives the same product, and different pictures spread over a few products.
const KNOWN_PRODUCTS = [
  { name: '草甘膦除草剂', spec: '500ml', brand: '绿丰', category: 'PESTICIDE', unit: '瓶' },
  { name: '复合肥 15-15-15', spec: '50kg', brand: '金正大', category: 'FERTILIZER', unit: '袋' },
  { name: '杂交玉米种子', spec: '1kg', brand: '登海', category: 'SEED', unit: '袋' },
  { name: '手动喷雾器', spec: '16L', brand: '卫士', category: 'TOOL', unit: '个' },
];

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
  const image = typeof body.image === 'string' ? body.image : '';
  if (!image || image.startsWith('data:') || !/^[A-Za-z0-9+/]+={0,2}$/.test(image)) {
    fail(400, '图片必须是 Base64 文本');
  }
  const bytes = Buffer.from(image, 'base64');
  if (bytes.length === 0) fail(400, '图片为空');
  const digest = createHash('sha256').update(bytes).digest();
  return [200, { ...KNOWN_PRODUCTS[digest[0] % KNOWN_PRODUCTS.length], confidence: 0.92 }];
}

export function assistRoutes(api) {
  api('POST', '/feedback', feedback);
  api('POST', '/ai/recognize-product', recognize);
}
