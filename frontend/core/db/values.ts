// How record fields become bound values and how rows come back.

/** A value the record lacks is stored as NULL, never as the column's default. */
export function orNull(value: unknown): unknown {
  return value === undefined ? null : value;
}

/** Flags are stored as 1 or 0; a missing flag counts as 0. */
export function flag(value: unknown): 0 | 1 {
  return value ? 1 : 0;
}

export function fromFlag(value: unknown): boolean {
  return value !== null && value !== undefined && value !== 0 && value !== '0' && value !== false;
}

export function bindFields(
  record: Record<string, unknown>,
  columns: readonly string[],
  flags: readonly string[],
) {
  return columns.map((column) => (flags.includes(column) ? flag(record[column]) : orNull(record[column])));
}
