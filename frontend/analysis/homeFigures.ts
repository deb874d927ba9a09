import type { Order, Product } from '../core/api/types';
import { fromFen, sumFen } from '../core/format/money';
import { countLowStock } from '../core/nav/lowStock';

export interface HomeFigures {
  productCount: number;
  customerCount: number;
  orderCount: number;
  turnover: number;
  lowStockCount: number;
}

export function homeFigures(products: readonly Product[], customerCount: number, orders: readonly Order[]): HomeFigures {
  const active = products.filter((p) => p.is_active !== false);
  return {
    productCount: active.length,
    customerCount,
    orderCount: orders.length,
    turnover: fromFen(sumFen(orders.map((o) => o.total_amount))),
    // The banner stands beside the navigation badge and counts as it does: every product, whatever its flag.
    lowStockCount: countLowStock(products),
  };
}

export function greeting(hour: number): string {
  if (hour < 6) return '夜深了';
  if (hour < 12) return '早上好';
  if (hour < 14) return '中午好';
  if (hour < 18) return '下午好';
  return '晚上好';
}
