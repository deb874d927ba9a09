// Money is reckoned in whole fen (1/100 yuan): binary floating point cannot
// hold 1.10 or 0.30 exactly, so sums of yuan drift (0.1 + 0.2 is not 0.3) and
// a comparison with what was paid goes the wrong way by a hair. Every amount
// the client adds up or compares goes through `toFen`, and what it sends or
// shows comes back with `fromFen`, exact to two decimals. Anything that is not
// a finite number (a missing amount, a bad service value) counts as zero.

const finite = (value: unknown): number => {
  const n = typeof value === 'number' ? value : Number(value ?? NaN);
  return Number.isFinite(n) ? n : 0;
};

/**
 * An amount in yuan as whole fen, half a fen rounded away from zero. The
 * product with 100 is first cut to a few decimals, so that 1.005 (stored as
 * 1.00499999…) is the 1.01 it was written as.
 */
export function toFen(value: unknown): number {
  const yuan = finite(value);
  const fen = Math.round(Number((Math.abs(yuan) * 100).toFixed(6)));
  return yuan < 0 && fen !== 0 ? -fen : fen;
}

/** Whole fen as yuan, the nearest number to its two-decimal value. */
export const fromFen = (fen: number): number => fen / 100;

/** An amount rounded to two decimals, as it is sent to the service. */
export const roundMoney = (value: unknown): number => fromFen(toFen(value));

/** Quantity × unit price in fen, rounded once, on the product. */
export const lineFen = (quantity: unknown, unitPrice: unknown): number => toFen(finite(quantity) * finite(unitPrice));

/** The sum of some amounts, in fen. */
export function sumFen(amounts: Iterable<unknown>): number {
  let fen = 0;
  for (const amount of amounts) fen += toFen(amount);
  return fen;
}

/** Money with two decimals after the sign: "¥12.50" ("￥" on the order detail page and the batch documents). */
export function formatMoney(value: unknown, sign: '¥' | '￥' = '¥'): string {
  return `${sign}${fromFen(toFen(value)).toFixed(2)}`;
}

/** Summary figures are shown in whole units, grouped the Chinese way: "¥12,346". */
export function formatWholeMoney(value: unknown): string {
  return `¥${Math.round(finite(value)).toLocaleString('zh-CN')}`;
}
