// Dates as the assistant's pages show them.

/** Today's UTC date as year-month-day, as the saved files' names carry it. */
export function utcDateStamp(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

function asDate(value: string): Date | null {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** "Jan 5, 2026"; "—" when missing; the stored text itself when it is no date. */
export function formatDay(value: string | null): string {
  if (value === null || value === '') return '—';
  const date = asDate(value);
  return date ? date.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' }) : value;
}

/** "Jan 5, 3:07 PM" (or "Jan 5, 15:07"); the stored text itself when it is no date. */
export function formatWhen(value: string, hour12: boolean): string {
  const date = asDate(value);
  if (!date) return value;
  return date.toLocaleString('en-US', { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit', hour12 });
}
