// Delivery tasks planned on the service (times in epoch milliseconds), with
// the five statuses the service gives them: draft, pending, in_progress,
// completed, failed.

import { listOfShop, recordOfShop } from '../store.mjs';

const MISSING = '配送任务不存在';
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
  for (const key of EDITABLE) {
    if (body[key] !== undefined) task[key] = body[key];
  }
  task.updatedAt = Date.now();
  if (task.status === 'completed' && !task.completedAt) task.completedAt = task.updatedAt;
  return [200, task];
}

export function taskRoutes(route) {
  route('GET', '/tasks', list, { list: 'tasks' });
  route('GET', '/tasks/:id', get);
  route('PATCH', '/tasks/:id', update);
}
