// Local calendar dates and the backend's date-time texts.

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
/** The backend's usual form, read without the general parser: local date and time, no zone. */
const LOCAL_DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2}))?$/;

/**
 * A backend date-time text as a time, or null when it does not parse. A text
 * without "T" has its first blank read as "T" ("2026-05-09 14:03:22"); a bare
 * calendar date is that day's local midnight.
 */
export function parseBackendDate(text: unknown): Date | null {
  if (typeof text !== 'string') return null;
  const local = LOCAL_DATE_TIME.exec(text);
  if (local) {
    const [, y, mo, d, h, mi, sec] = local;
    const date = new Date(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), sec ? Number(sec) : 0);
    const valid = Number(h) < 24 && Number(mi) < 60 && (!sec || Number(sec) < 60) && date.getMonth() === Number(mo) - 1 && date.getDate() === Number(d);
    return valid ? date : null;
  }
  const trimmed = text.trim();
  if (!trimmed) return null;
  const dateOnly = DATE_ONLY.exec(trimmed);
  if (dateOnly) {
    const [, y, m, d] = dateOnly;
    const date = new Date(Number(y), Number(m) - 1, Number(d));
    return date.getMonth() === Number(m) - 1 ? date : null;
  }
  const iso = trimmed.includes('T') ? trimmed : trimmed.replace(' ', 'T');
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? null : date;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** The local calendar date of a time as YYYY-MM-DD. */
export function localDateKey(date: Date): string {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** Local midnight of the day `days` after the day of `date` (negative for earlier days). */
export function addLocalDays(date: Date, days: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

/** Whole local calendar days from the day of `from` to the day of `to`. */
export function localDaysBetween(from: Date, to: Date): number {
  const a = Date.UTC(from.getFullYear(), from.getMonth(), from.getDate());
  const b = Date.UTC(to.getFullYear(), to.getMonth(), to.getDate());
  return Math.round((b - a) / 86_400_000);
}

const formats = new Map<string, Intl.DateTimeFormat>();

/** A date formatter made once per locale and options: making one costs far more than using it. */
export function dateFormat(locale: string | undefined, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `${locale ?? ''}|${JSON.stringify(options)}`;
  let format = formats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, options);
    formats.set(key, format);
  }
  return format;
}

/** A backend date-time as short month, day, hour and two-digit minute ("May 1, 3:07 PM"); unreadable text as it is. */
export function shortDateTime(text: string, hour12: boolean): string {
  const date = parseBackendDate(text);
  if (!date) return text;
  return dateFormat(undefined, { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit', hour12 }).format(date);
}
