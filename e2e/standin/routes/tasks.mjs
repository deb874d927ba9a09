// Delivery tasks planned on the service (times in epoch milliseconds).

import { fail } from '../http.mjs';
import { listOfShop, recordOfShop } from '../store.mjs';

const MISSING = '配送任务不存在';
const STATUSES = ['draft', 'assigned', 'in_progress', 'completed', 'cancelled'];
const EDITABLE = ['status', 'notes', 'driverId', 'driverName', 'driverPhone', 'scheduledDate', 'scheduledTime',
  'priority', 'proofs', 'batchItems'];

function list(store, { shop }) {
  return [200, { tasks: listOfShop(store.tasks, shop.id) }];
}

function get(store, { shop, params }) {
  return [200, recordOfShop(store.tasks, params.id, shop.id, MISSING)];
}

function update(store, { shop, params, body }) {
  const task = recordOfShop(store.tasks, params.id, shop.id, MISSING);
  if (body.status !== undefined && !STATUSES.includes(body.status)) fail(400, '任务状态无效');
  for (const key of EDITABLE) {
    if (body[key] !== undefined) task[key] = body[key];
  }
  task.updatedAt = Date.now();
  if (task.status === 'completed' && !task.completedAt) task.completedAt = task.updatedAt;
  return [200, task];
}

export function taskRoutes(route) {
  route('GET', '/tasks', list);
  route('GET', '/tasks/:id', get);
  route('PATCH', '/tasks/:id', update);
}
