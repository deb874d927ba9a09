import {
  House,
  MapPin,
  Package,
  ShoppingCart,
  TrendingUp,
  Truck,
  Users,
  Warehouse,
  type LucideIcon,
} from 'lucide-react';

export type NavLayout = 'default' | 'compact' | 'icon-only';

export type NavGroup = 'main' | 'analytics';

export interface NavEntry {
  /** A page key of the application state. */
  id: string;
  label: string;
  group: NavGroup;
}

export const NAV_ITEMS: readonly NavEntry[] = [
  { id: 'home', label: '首页总览', group: 'main' },
  { id: 'orders', label: '订单管理', group: 'main' },
  { id: 'products', label: '商品管理', group: 'main' },
  { id: 'customers', label: '客户管理', group: 'main' },
  { id: 'delivery', label: '配送管理', group: 'main' },
  { id: 'inventory', label: '库存管理', group: 'main' },
  { id: 'profit-stats', label: '利润统计', group: 'analytics' },
  { id: 'region-analysis', label: '地区分析', group: 'analytics' },
];

export const NAV_ICONS: Record<string, LucideIcon> = {
  home: House,
  orders: ShoppingCart,
  products: Package,
  customers: Users,
  delivery: Truck,
  inventory: Warehouse,
  'profit-stats': TrendingUp,
  'region-analysis': MapPin,
};

export function navIcon(id: string): LucideIcon {
  return NAV_ICONS[id] ?? Package;
}

export const NAV_GROUP_LABELS: Record<NavGroup, string> = {
  main: '主要功能',
  analytics: '数据分析',
};

export const SETTINGS_ENTRY = { id: 'settings', label: '系统设置' } as const;
