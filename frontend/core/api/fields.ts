// Field rules shared by the normalisers.
import type { ServiceObject } from './types';

/** The first value that is neither null nor missing. */
export function firstPresent(source: ServiceObject, ...keys: string[]): unknown {
  for (const key of keys) {
    const value = source[key];
    if (value !== null && value !== undefined) return value;
  }
  return undefined;
}

/**
 * The first value that is not missing, null, false, 0 or empty text; when none
 * qualifies, the last key's value unchanged (which may itself be missing).
 */
export function firstNonEmpty(source: ServiceObject, ...keys: string[]): unknown {
  for (const key of keys) {
    if (source[key]) return source[key];
  }
  return source[keys[keys.length - 1]];
}

/** Ordinary numeric conversion: numeric text becomes its value, anything else NaN. */
export function asNumber(value: unknown): number {
  return Number(value);
}

/** The first present value as a number, or the fallback when none is present. */
export function presentNumber<T>(source: ServiceObject, fallback: T, ...keys: string[]): number | T {
  const value = firstPresent(source, ...keys);
  return value === undefined ? fallback : asNumber(value);
}

export function nowIso(): string {
  return new Date().toISOString();
}

export function nowMillis(): number {
  return Date.now();
}

/**
 * A count of milliseconds since 1970 as ISO text. Anything that is not such a
 * count throws, so a record with a broken time fails the read instead of
 * carrying a made-up date.
 */
export function isoFromMillis(value: unknown): string {
  return new Date(asNumber(value)).toISOString();
}

/** Drops keys whose value is undefined, so that "missing" really is missing. */
export function compact<T extends object>(record: T): T {
  for (const key of Object.keys(record) as (keyof T)[]) {
    if (record[key] === undefined) delete record[key];
  }
  return record;
}

export function asObject(value: unknown): ServiceObject {
  return value !== null && typeof value === 'object' ? (value as ServiceObject) : {};
}

/** A list answer: a bare list, or the list held under one of the wrapper keys. */
export function listOf(answer: unknown, ...keys: string[]): ServiceObject[] {
  if (Array.isArray(answer)) return answer as ServiceObject[];
  const wrapper = asObject(answer);
  for (const key of keys) {
    if (Array.isArray(wrapper[key])) return wrapper[key] as ServiceObject[];
  }
  return [];
}
