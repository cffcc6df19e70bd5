// Texts and answer readers shared by the generators.
import { failureText } from '../../../shared/api/errorText';
import { asObject } from '../../../shared/domain/json';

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

/**
 * An AI call's answer: the answer itself when `success` is true, else a
 * failure with the answer's `error` or the given text.
 */
export function requireSuccess(answer: unknown, failure: string): Raw {
  const a = asObject(answer) ?? {};
  if (a.success !== true) throw new Error(typeof a.error === 'string' && a.error ? a.error : failure);
  return a;
}

/** "<prefix>: <the failure's text>", with a stand-in word when it carries none. */
export function failureMessage(prefix: string, error: unknown, unknown = 'unknown'): string {
  return `${prefix}: ${failureText(error) || unknown}`;
}
