// Texts and answer readers shared by the generators.
import { failureText } from '../../domain/errorText';

/** Year, short month, day, hour and two-digit minute in the user's clock style; "" when unreadable. */
export function formatDateTime(value: string | null | undefined, hour12: boolean): string {
  if (!value) return '';
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleString(undefined, {
    year: 'numeric',
    month: 'short',
    day: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
    hour12,
  });
}

/** True when the text holds more than blanks. */
export const hasText = (s: string | null | undefined): boolean => !!s && s.trim() !== '';

type Raw = Record<string, unknown>;
export const asObject = (v: unknown): Raw => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Raw) : {});
export const textOf = (v: unknown, fallback = ''): string => (typeof v === 'string' ? v : fallback);
export const textOrNull = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : null);

/**
 * An AI call's answer: the answer itself when `success` is true, else a
 * failure with the answer's `error` or the given text.
 */
export function requireSuccess(answer: unknown, failure: string): Raw {
  const a = asObject(answer);
  if (a.success !== true) throw new Error(typeof a.error === 'string' && a.error ? a.error : failure);
  return a;
}

/** "<prefix>: <the failure's text>", with a stand-in word when it carries none. */
export function failureMessage(prefix: string, error: unknown, unknown = 'unknown'): string {
  return `${prefix}: ${failureText(error) || unknown}`;
}
