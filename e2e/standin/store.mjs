// The stand-in's data, held in memory for the life of the process. Records are
// kept in the service's own camelCase form so that answers are plain copies.

import { randomBytes, randomUUID, scryptSync, timingSafeEqual } from 'node:crypto';

import { HttpError } from './http.mjs';

export const newId = () => randomUUID();
export const nowIso = () => new Date().toISOString();

export function hashPassword(password) {
  const salt = randomBytes(16);
  const hash = scryptSync(password, salt, 32, { N: 1024 });
  return `${salt.toString('hex')}:${hash.toString('hex')}`;
}

export function checkPassword(password, stored) {
  const [saltHex, hashHex] = stored.split(':');
  const expected = Buffer.from(hashHex, 'hex');
  const actual = scryptSync(password, Buffer.from(saltHex, 'hex'), 32, { N: 1024 });
  return timingSafeEqual(expected, actual);
}

export function createStore() {
  return {
    users: new Map(), // id -> user (with passwordHash)
    tokens: new Map(), // access token -> user id
    shops: new Map(), // id -> shop
    members: new Map(), // id -> member
    products: new Map(), // id -> product, in insertion order
    customers: new Map(),
    orders: new Map(),
    tasks: new Map(),
    stockRecords: [],
    feedback: [],
    images: new Map(), // key -> { type, bytes }
    orderCounter: 0,
  };
}

export function clearStore(store) {
  Object.assign(store, createStore());
}

export function issueToken(store, userId) {
  const token = randomBytes(24).toString('hex');
  store.tokens.set(token, userId);
  return token;
}

// The signed-in user of a request, or 401 for a missing, unknown or revoked token.
export function authenticate(store, req) {
  const header = req.headers.authorization ?? '';
  const match = /^Bearer\s+(\S+)$/i.exec(header);
  const userId = match ? store.tokens.get(match[1]) : undefined;
  const user = userId ? store.users.get(userId) : undefined;
  if (!user) throw new HttpError(401, '未登录或登录已过期');
  return { user, token: match[1] };
}

export function publicUser(user) {
  const { passwordHash: _omit, ...rest } = user;
  return rest;
}

export const listOfShop = (map, shopId) => [...map.values()].filter((item) => item.shopId === shopId);

export function recordOfShop(map, id, shopId, missingMessage) {
  const record = map.get(id);
  if (!record || record.shopId !== shopId) throw new HttpError(404, missingMessage);
  return record;
}

export const randomInviteCode = () => randomBytes(4).toString('hex').toUpperCase();
