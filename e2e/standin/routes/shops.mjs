// The signed-in user's shop and its members.

import { fail } from '../http.mjs';

const ROLES = ['owner', 'admin', 'staff', 'delivery'];
const SHOP_KEYS = ['name', 'address', 'phone', 'description', 'province', 'city', 'county'];

const canManage = (user) => user.role === 'owner' || user.role === 'admin';

function myShop(store, { shop }) {
  return [200, shop];
}

function updateShop(store, { shop, user, params, body }) {
  if (params.id !== shop.id) fail(403, '无权修改该店铺');
  if (!canManage(user)) fail(403, '只有店主或管理员可以修改店铺信息');
  for (const key of SHOP_KEYS) {
    if (body[key] !== undefined) shop[key] = body[key] === null ? '' : String(body[key]);
  }
  if (!shop.name.trim()) fail(400, '店铺名称不能为空');
  return [200, shop];
}

function members(store, { shop, params }) {
  if (params.id !== shop.id) fail(403, '无权查看该店铺');
  return [200, { members: [...store.members.values()].filter((m) => m.shopId === shop.id) }];
}

function memberOf(store, shop, id) {
  const member = store.members.get(id);
  if (!member || member.shopId !== shop.id) fail(404, '成员不存在');
  return member;
}

function removeMember(store, { shop, user, params }) {
  if (!canManage(user)) fail(403, '只有店主或管理员可以管理员工');
  const member = memberOf(store, shop, params.memberId);
  if (member.role === 'owner') fail(400, '不能移除店主');
  store.members.delete(member.id);
  return [200, { success: true }];
}

function changeRole(store, { shop, user, params, body }) {
  if (!canManage(user)) fail(403, '只有店主或管理员可以管理员工');
  const member = memberOf(store, shop, params.memberId);
  if (!ROLES.includes(body.role) || body.role === 'owner') fail(400, '角色无效');
  if (member.role === 'owner') fail(400, '不能修改店主的角色');
  member.role = body.role;
  return [200, member];
}

export function shopRoutes(route) {
  route('GET', '/shops/my', myShop);
  route('DELETE', '/shops/members/:memberId', removeMember, { mayBeEmpty: true });
  route('PATCH', '/shops/members/:memberId', changeRole, { mayBeEmpty: true });
  route('PUT', '/shops/:id', updateShop, { mayBeEmpty: true });
  route('GET', '/shops/:id/members', members, { list: 'members' });
}
