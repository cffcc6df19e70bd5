// The job-replies strip: its state, its line of text and its times.
import { parseBackendDate } from '../../shared/domain/dates';
import { countOf } from '../../shared/domain/countText';

export type StripState = 'off' | 'green' | 'amber' | 'red';

export const STRIP_STATES: Readonly<Record<StripState, { label: string; colour: string }>> = {
  green: { label: 'Connected', colour: '--sage' },
  amber: { label: 'Retrying', colour: '--amber' },
  red: { label: 'Needs you', colour: '--clay' },
  off: { label: 'Not connected', colour: '--text-tertiary' },
};

/** Errors only the user can mend. */
const NEEDS_YOU = /connect gmail|sign in again|wasn.t allowed|tick it/i;

export function stripState(readingOn: boolean, lastError: string): StripState {
  if (!readingOn) return 'off';
  if (!lastError) return 'green';
  return NEEDS_YOU.test(lastError) ? 'red' : 'amber';
}

/** "just now", "<m> min ago", "<h> h ago", else the local date; "not yet" without a readable time. */
export function relativeTime(text: string | null | undefined, now: Date, locale?: string): string {
  const d = parseBackendDate(text);
  if (!d) return 'not yet';
  const seconds = (now.getTime() - d.getTime()) / 1000;
  if (seconds < 45) return 'just now';
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.round(minutes / 60);
  if (hours < 24) return `${hours} h ago`;
  return d.toLocaleDateString(locale);
}

export const CHECK_EVERY_MS = 60_000;

/** Seconds until the next check (a check a minute), or null when the last one is unknown. */
export function secondsToNext(lastCheck: string | null | undefined, now: Date): number | null {
  const d = parseBackendDate(lastCheck);
  if (!d) return null;
  return Math.max(0, Math.round((d.getTime() + CHECK_EVERY_MS - now.getTime()) / 1000));
}

export const nextInText = (seconds: number): string => (seconds < 10 ? 'a moment' : `${seconds} s`);

export interface StripFacts {
  email: string;
  checking: boolean;
  lastCheck: string | null;
  lastError: string;
  moved: number;
  counts: Record<string, number>;
}

/** The strip's line while reading is on. */
export function stripLine(f: StripFacts, now: Date, locale?: string): string {
  const parts: string[] = [];
  let check = f.checking ? 'checking now…' : `last check ${relativeTime(f.lastCheck, now, locale)}`;
  const left = secondsToNext(f.lastCheck, now);
  if (!f.checking && left !== null && !f.lastError) check += ` · next in ${nextInText(left)}`;
  parts.push(check);
  if (f.moved > 0) parts.push(`${countOf(f.moved, 'card')} moved this month`);
  const found = (['rejected', 'interview', 'offer'] as const)
    .filter((k) => (f.counts[k] ?? 0) > 0)
    .map((k) => `${f.counts[k]} ${k}`);
  if (found.length) parts.push(`found ${found.join(', ')}`);
  return (f.email ? `${f.email} · ` : '') + parts.join(' · ');
}

/** The toast of a finished "Check now". */
export function checkToast(result: { success: boolean; read?: number; moved?: number; message?: string }): { type: 'success' | 'error'; text: string } {
  if (!result.success) return { type: 'error', text: result.message || 'The check failed.' };
  const read = result.read ?? 0;
  const moved = result.moved ?? 0;
  return { type: 'success', text: `Checked: ${countOf(read, 'new email')}, ${countOf(moved, 'card')} moved.` };
}
