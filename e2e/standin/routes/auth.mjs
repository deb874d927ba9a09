// Accounts: registration, sign-in, sign-out, the current user and its profile.

import { fail } from '../http.mjs';
import {
  authenticate,
  checkPassword,
  hashPassword,
  issueToken,
  newId,
  nowIso,
  publicUser,
  randomInviteCode,
} from '../store.mjs';

const EMAIL = /^[^\s@]+@[^\s@]+$/;
const PROFILE_KEYS = ['displayName', 'realName', 'businessName', 'phone', 'position', 'avatarUrl'];

function signInAnswer(store, user) {
  return {
    accessToken: issueToken(store, user.id),
    refresh_token: issueToken(store, user.id),
    tokenType: 'Bearer',
    expiresIn: 7 * 24 * 3600,
    user: publicUser(user),
  };
}

export function createAccount(store, { email, password, displayName, businessName, phone }) {
  const userId = newId();
  const shopId = newId();
  const user = {
    id: userId,
    email,
    phone: phone ?? '',
    displayName,
    realName: null,
    businessName: businessName ?? null,
    position: '店主',
    avatarUrl: null,
    shopId,
    role: 'owner',
    createdAt: Date.now(),
    passwordHash: hashPassword(password),
  };
  store.users.set(userId, user);
  store.shops.set(shopId, {
    id: shopId,
    name: businessName || `${displayName}的店铺`,
    address: '',
    phone: phone ?? '',
    description: '',
    inviteCode: randomInviteCode(),
    province: '',
    city: '',
    county: '',
    ownerId: userId,
    createdAt: nowIso(),
  });
  const memberId = newId();
  store.members.set(memberId, {
    id: memberId,
    shopId,
    userId,
    realName: displayName,
    phone: phone ?? '',
    role: 'owner',
    status: 'active',
  });
  return user;
}

function register(store, { body }) {
  const email = String(body.email ?? '').trim().toLowerCase();
  const password = String(body.password ?? '');
  const displayName = String(body.displayName ?? '').trim();
  if (!EMAIL.test(email)) fail(400, '邮箱格式不正确');
  if (password.length < 6) fail(400, '密码至少需要 6 位');
  if (!displayName) fail(400, '请填写姓名/昵称');
  if ([...store.users.values()].some((u) => u.email === email)) fail(409, '该邮箱已注册');
  const user = createAccount(store, {
    email,
    password,
    displayName,
    businessName: body.businessName,
    phone: body.phone,
  });
  return [201, signInAnswer(store, user)];
}

function login(store, { body }) {
  const email = String(body.email ?? '').trim().toLowerCase();
  const user = [...store.users.values()].find((u) => u.email === email);
  if (!user || !checkPassword(String(body.password ?? ''), user.passwordHash)) {
    fail(400, '邮箱或密码错误');
  }
  return [200, signInAnswer(store, user)];
}

function logout(store, { req }) {
  const { token } = authenticate(store, req);
  store.tokens.delete(token);
  return [200, { success: true }];
}

function me(store, { user }) {
  return [200, publicUser(user)];
}

function updateProfile(store, { user, body }) {
  for (const key of PROFILE_KEYS) {
    if (body[key] !== undefined) user[key] = body[key];
  }
  if (typeof user.displayName !== 'string' || !user.displayName.trim()) fail(400, '请填写姓名/昵称');
  return [200, publicUser(user)];
}

export function authRoutes(route) {
  route('POST', '/auth/register', register, { open: true, signIn: true });
  route('POST', '/auth/login', login, { open: true, signIn: true });
  route('POST', '/auth/logout', logout, { open: true, mayBeEmpty: true });
  route('GET', '/auth/me', me);
  route('PUT', '/auth/profile', updateProfile);
}
