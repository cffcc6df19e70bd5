// The words of the mark on data kept after a failed re-read: since when, and why.
import { failureTextOrUnknown } from '../api/errorText';
import { formatClockTime, formatDateTime } from '../stores/clock';

/**
 * "as of <time>": the time of the day the data was read when that is today, else
 * its date and time; "as last read" when the time is not known.
 */
export function asOfText(since: number | null, now: Date, hour12: boolean): string {
  if (since === null) return 'as last read';
  const read = new Date(since);
  const sameDay = read.toDateString() === now.toDateString();
  const when = sameDay ? formatClockTime(read, hour12) : formatDateTime(read, hour12);
  return when ? `as of ${when}` : 'as last read';
}

/** What the mark says in full: what could not be refreshed, since when, and why. */
export function keptSentence(what: string, error: unknown, asOf: string): string {
  return `Couldn't refresh ${what} — ${asOf}: ${failureTextOrUnknown(error)}`;
}
