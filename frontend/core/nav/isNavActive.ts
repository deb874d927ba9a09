// Pages that belong to an entry's family light that entry too.
const FAMILIES: Record<string, readonly string[]> = {
  products: ['product-detail', 'product-add', 'product-edit'],
  customers: ['customer-detail', 'customer-create'],
  orders: ['order-detail', 'order-create', 'order-edit'],
  inventory: ['stock-alert'],
  delivery: ['delivery-task-list', 'delivery-task-detail'],
};

export function isNavActive(current: string, id: string): boolean {
  return current === id || (FAMILIES[id]?.includes(current) ?? false);
}
