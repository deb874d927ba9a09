// Picture uploads and the image store that serves them back under
// "/minio/cropvel-images/<key>".

import { Refusal, fail, readBody } from '../http.mjs';
import { parseMultipart } from '../multipart.mjs';
import { newId } from '../store.mjs';

export const IMAGE_BUCKET = 'cropvel-images';
const UPLOAD_LIMIT = 10 * 1024 * 1024;
const EXTENSIONS = { 'image/jpeg': 'jpg', 'image/png': 'png', 'image/webp': 'webp', 'image/gif': 'gif' };

// Only the last path segment of a client's file name is kept, and only safe characters of it.
function safeName(filename) {
  const base = String(filename ?? '').split(/[\\/]/).pop() ?? '';
  return base.replace(/[^A-Za-z0-9._-]/g, '_').replace(/^\.+/, '').slice(0, 100);
}

async function filePart(req) {
  const body = await readBody(req, UPLOAD_LIMIT);
  const parts = parseMultipart(req.headers['content-type'], body);
  const others = parts.filter((p) => p.name !== 'file').map((p) => `未知表单项 ${p.name}`);
  if (others.length > 0) throw new Refusal(others);
  const file = parts.find((p) => p.name === 'file');
  if (!file || file.filename === undefined) fail(400, '缺少上传文件');
  if (file.data.length === 0) fail(400, '上传文件为空');
  return file;
}

function storeImage(store, origin, key, file) {
  const type = file.type.startsWith('image/') ? file.type : 'application/octet-stream';
  store.images.set(key, { type, bytes: Buffer.from(file.data) });
  return { url: `${origin}/minio/${IMAGE_BUCKET}/${key}`, path: key, size: file.data.length };
}

async function uploadProduct(store, { req, shop, params, origin }) {
  const file = await filePart(req);
  const extension = EXTENSIONS[file.type] ?? 'bin';
  const key = `products/${shop.id}/${safeName(params.productId)}-${newId()}.${extension}`;
  return [200, storeImage(store, origin, key, file)];
}

async function uploadImage(store, { req, shop, origin }) {
  const file = await filePart(req);
  const key = `images/${shop.id}/${newId()}-${safeName(file.filename) || 'image.jpg'}`;
  return [200, storeImage(store, origin, key, file)];
}

function serveImage(store, { params }) {
  const image = store.images.get(params.rest);
  if (!image) fail(404, '图片不存在');
  return { status: 200, type: image.type, bytes: image.bytes, headers: { 'X-Content-Type-Options': 'nosniff' } };
}

export function uploadRoutes(api, root) {
  api('POST', '/upload/product/:productId', uploadProduct, { raw: true });
  api('POST', '/upload/image', uploadImage, { raw: true });
  root('GET', `/minio/${IMAGE_BUCKET}/*`, serveImage, { open: true });
}
