export interface StockFigures {
  stock?: number | null;
  stock_alert?: number | null;
}

/** The one low-stock rule of the front end: stock at or below the threshold, missing values as 0. */
export function isLowStock(product: StockFigures): boolean {
  return (product.stock ?? 0) <= (product.stock_alert ?? 0);
}

export function countLowStock(products: readonly StockFigures[]): number {
  return products.reduce((n, p) => (isLowStock(p) ? n + 1 : n), 0);
}
