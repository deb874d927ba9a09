// Field rules shared by the normalisers. Each reader gives a value of its
// field's own kind or its fallback, whatever JSON value the service sent: a
// value of another kind counts as not given, so one odd field never fails a
// record, and one odd record never fails its list.
import type { ServiceObject } from './types';

const isText = (value: unknown): value is string => typeof value === 'string';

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

/** The first non-empty text under the keys; undefined when none holds one. */
export function firstText(source: ServiceObject, ...keys: string[]): string | undefined {
  for (const key of keys) {
    const value = source[key];
    if (isText(value) && value !== '') return value;
  }
  return undefined;
}

/**
 * An identifier: non-empty text, or a number written as text (identifiers
 * are text here, and a service that counts its records still names them);
 * "" when none.
 */
export function firstId(source: ServiceObject, ...keys: string[]): string {
  for (const key of keys) {
    const value = source[key];
    if (isText(value) && value !== '') return value;
    if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  }
  return '';
}

/** Text kept as it came, null as null; anything else is not a text field's value. */
export function textOrNull(value: unknown): string | null | undefined {
  if (value === null || isText(value)) return value;
  return undefined;
}

/**
 * A number, or numeric text read as its value; anything else (blank text,
 * words, booleans, lists, objects, infinities) is not a number.
 */
export function numberOf(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (isText(value) && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : undefined;
  }
  return undefined;
}

/**
 * The first present value under the keys that reads as a number, or the
 * fallback. A present zero counts; a value that is no number is passed over.
 */
export function presentNumber<T>(source: ServiceObject, fallback: T, ...keys: string[]): number | T {
  for (const key of keys) {
    const n = numberOf(source[key]);
    if (n !== undefined) return n;
  }
  return fallback;
}

/** The first present boolean under the keys, or the fallback. */
export function presentBoolean(source: ServiceObject, fallback: boolean, ...keys: string[]): boolean {
  for (const key of keys) {
    if (typeof source[key] === 'boolean') return source[key] as boolean;
  }
  return fallback;
}

/** Only the texts of a list; an empty list for anything that is not a list. */
export function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter(isText) : [];
}

export function nowIso(): string {
  return new Date().toISOString();
}

export function nowMillis(): number {
  return Date.now();
}

// Date's own range: beyond it no time can be written.
const MAX_TIME = 8.64e15;

function isoOfMillis(ms: number): string | undefined {
  return Math.abs(ms) <= MAX_TIME ? new Date(ms).toISOString() : undefined;
}

/**
 * A time as ISO text: a count of milliseconds since 1970 (a number or
 * numeric text), or a date already written as text (the form the records
 * keep). Undefined for anything that names no time.
 */
export function isoTimeOf(value: unknown): string | undefined {
  const ms = numberOf(value);
  if (ms !== undefined) return isoOfMillis(ms);
  if (isText(value) && value !== '') {
    const parsed = Date.parse(value);
    return Number.isNaN(parsed) ? undefined : isoOfMillis(parsed);
  }
  return undefined;
}

/** Drops keys whose value is undefined, so that "missing" really is missing. */
export function compact<T extends object>(record: T): T {
  for (const key of Object.keys(record) as (keyof T)[]) {
    if (record[key] === undefined) delete record[key];
  }
  return record;
}

export function isRecord(value: unknown): value is ServiceObject {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export function asObject(value: unknown): ServiceObject {
  return isRecord(value) ? value : {};
}

/**
 * A list answer: a bare list, or the list held under one of the wrapper keys.
 * Entries that are not objects are no records and are left out.
 */
export function listOf(answer: unknown, ...keys: string[]): ServiceObject[] {
  const records = (list: unknown[]) => list.filter(isRecord);
  if (Array.isArray(answer)) return records(answer);
  const wrapper = asObject(answer);
  for (const key of keys) {
    if (Array.isArray(wrapper[key])) return records(wrapper[key] as unknown[]);
  }
  return [];
}
