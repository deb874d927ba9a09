// The forms in which the service may word its answers, switched at run time
// through the test controls. Every form is one the client must read: the
// records' keys in camelCase or snake_case, lists bare or under their wrapper
// key, numbers as numbers or as text, optional fields sent or left out, the
// details document as JSON text or as an object, an answer with no body
// (204) where the client has no use for one, and each body an error may have.

import { fail } from './http.mjs';

export const CHOICES = {
  keys: ['camel', 'snake'],
  lists: ['wrapped', 'bare'],
  numbers: ['numbers', 'text'],
  optional: ['sent', 'left-out'],
  details: ['text', 'object'],
  errors: ['message', 'msg', 'error', 'detail', 'html', 'empty'],
  noContent: [false, true],
};

export const PLAIN = Object.freeze(
  Object.fromEntries(Object.entries(CHOICES).map(([name, values]) => [name, values[0]])),
);

// Fields a sparse service leaves out when they hold their default.
const DEFAULTS = { isActive: true, discount: 0, priority: 'normal' };

const isPlainObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
// A snake_case service names an order line's picture as the line record reads
// it, `image_url`; the mechanical `product_image_url` is a name no client reads.
const SNAKE_NAMES = { productImageUrl: 'image_url' };
const snake = (key) => SNAKE_NAMES[key] ?? key.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`);

/** A copy of a JSON value with `change(key, value)` applied to every object entry, depth first. */
function mapEntries(value, change) {
  if (Array.isArray(value)) return value.map((v) => mapEntries(v, change));
  if (!isPlainObject(value)) return value;
  const out = {};
  for (const [key, inner] of Object.entries(value)) {
    const entry = change(key, mapEntries(inner, change));
    if (entry) out[entry[0]] = entry[1];
  }
  return out;
}

const numbersAsText = (value) => {
  if (typeof value === 'number') return String(value);
  if (Array.isArray(value)) return value.map(numbersAsText);
  if (isPlainObject(value)) return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, numbersAsText(v)]));
  return value;
};

const emptyOrDefault = (key, value) =>
  value === null || value === '' || (Array.isArray(value) && value.length === 0) || DEFAULTS[key] === value;

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
const escapeHtml = (text) => String(text).replace(/[&<>"]/g, (c) => ESCAPES[c]);

export class Forms {
  constructor() {
    this.reset();
  }

  reset() {
    this.current = { ...PLAIN };
  }

  set(changes) {
    for (const [name, value] of Object.entries(changes ?? {})) {
      if (!CHOICES[name]) fail(400, `unknown answer form "${name}"; known: ${Object.keys(CHOICES).join(', ')}`);
      if (!CHOICES[name].includes(value)) fail(400, `${name} takes ${CHOICES[name].map(String).join(' | ')}`);
    }
    Object.assign(this.current, changes);
    return this.current;
  }

  /**
   * A successful JSON answer of an API route in the current form. `route`
   * names its list's wrapper key (`list`), whether the client can do without
   * its body (`mayBeEmpty`) and whether it is a sign-in answer (`signIn`).
   */
  answer(route, status, body) {
    const f = this.current;
    if (f.noContent && route.mayBeEmpty) return { status: 204, empty: true };
    let value = body;
    if (f.optional === 'left-out') value = mapEntries(value, (k, v) => (emptyOrDefault(k, v) ? null : [k, v]));
    if (f.keys === 'snake') {
      value = mapEntries(value, (k, v) => [snake(k), v]);
      // The sign-in answer's token has one other name the client reads.
      if (route.signIn && isPlainObject(value) && 'access_token' in value) {
        const { access_token: token, ...rest } = value;
        value = { ...rest, token };
      }
    }
    if (f.numbers === 'text') value = numbersAsText(value);
    if (f.details === 'object') {
      value = mapEntries(value, (k, v) => {
        if (k !== 'details' || typeof v !== 'string') return [k, v];
        try {
          return [k, JSON.parse(v)];
        } catch {
          return [k, v];
        }
      });
    }
    if (f.lists === 'bare' && route.list && isPlainObject(value)) value = value[route.list] ?? [];
    return { status, body: value };
  }

  /** An error answer's body and type in the current form. */
  error(status, message) {
    const form = this.current.errors;
    if (form === 'empty') return { status, bytes: '', type: 'application/json; charset=utf-8' };
    if (form === 'html') {
      const page = `<!DOCTYPE html><html><head><title>${status}</title></head>` +
        `<body><h1>${status}</h1><p>${escapeHtml(message)}</p></body></html>`;
      return { status, bytes: page, type: 'text/html; charset=utf-8' };
    }
    return { status, bytes: JSON.stringify({ [form]: message }), type: 'application/json; charset=utf-8' };
  }
}
