// Amounts are plain floating-point numbers; anything that is not a finite
// number (a missing amount, NaN from a bad service value) shows as zero rather
// than as "NaN".

const finite = (value: unknown): number => {
  const n = typeof value === 'number' ? value : Number(value ?? NaN);
  return Number.isFinite(n) ? n : 0;
};

/** Money with two decimals after the sign: "¥12.50" ("￥" on the order detail page and the batch documents). */
export function formatMoney(value: unknown, sign: '¥' | '￥' = '¥'): string {
  return `${sign}${finite(value).toFixed(2)}`;
}

/** Summary figures are shown in whole units, grouped the Chinese way: "¥12,346". */
export function formatWholeMoney(value: unknown): string {
  return `¥${Math.round(finite(value)).toLocaleString('zh-CN')}`;
}
