import dayjs from 'dayjs';

/** The date forms the screens use. */
export type DatePattern = 'YYYY-MM-DD' | 'YYYY年MM月DD日' | 'MM-DD HH:mm' | 'YYYY-MM-DD HH:mm' | 'MM-DD' | 'HH:mm';

/**
 * A time as ISO text or epoch milliseconds, in the browser's local time; a
 * missing or unreadable time gives the fallback instead of "Invalid Date".
 */
export function formatDate(value: string | number | null | undefined, pattern: DatePattern, fallback = '—'): string {
  if (value === null || value === undefined || value === '') return fallback;
  const time = dayjs(value);
  return time.isValid() ? time.format(pattern) : fallback;
}
