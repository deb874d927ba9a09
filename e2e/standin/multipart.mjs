// Reads a multipart/form-data body into its parts: { name, filename, type, data }.

import { HttpError } from './http.mjs';

function parseDisposition(value) {
  const fields = {};
  for (const match of value.matchAll(/;\s*([a-zA-Z*]+)="((?:[^"\\]|\\.)*)"/g)) {
    fields[match[1].toLowerCase()] = match[2].replace(/\\(.)/g, '$1');
  }
  return fields;
}

function parsePart(chunk) {
  const headerEnd = chunk.indexOf('\r\n\r\n');
  if (headerEnd < 0) throw new HttpError(400, '表单格式不正确');
  const headers = {};
  for (const line of chunk.subarray(0, headerEnd).toString('utf8').split('\r\n')) {
    const colon = line.indexOf(':');
    if (colon > 0) headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
  }
  const disposition = parseDisposition(headers['content-disposition'] ?? '');
  return {
    name: disposition.name ?? '',
    filename: disposition.filename,
    type: headers['content-type'] ?? 'application/octet-stream',
    data: chunk.subarray(headerEnd + 4),
  };
}

export function parseMultipart(contentType, body) {
  const match = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType ?? '');
  if (!/^multipart\/form-data/i.test(contentType ?? '') || !match) {
    throw new HttpError(400, '需要 multipart/form-data 表单');
  }
  const delimiter = Buffer.from(`--${match[1] ?? match[2].trim()}`);
  const parts = [];
  let start = body.indexOf(delimiter);
  while (start >= 0) {
    const afterDelimiter = start + delimiter.length;
    if (body.subarray(afterDelimiter, afterDelimiter + 2).toString() === '--') break;
    const next = body.indexOf(delimiter, afterDelimiter);
    if (next < 0) throw new HttpError(400, '表单格式不正确');
    // Each part sits between the CRLF after one delimiter and the CRLF before the next.
    parts.push(parsePart(body.subarray(afterDelimiter + 2, next - 2)));
    start = next;
  }
  return parts;
}
