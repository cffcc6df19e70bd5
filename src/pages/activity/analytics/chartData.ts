// What each chart draws, derived from the analytics answers.
import type { Totals } from './summary';
import { roundOneDecimal } from './summary';
import { num, records, valueText } from '../../../shared/domain/json';

export interface Bar {
  label: string;
  value: number;
}

/** 24 buckets, 00:00 to 23:00, each the `applied` of the row for that hour, else 0. */
export function hourlyBuckets(rows: unknown): Bar[] {
  const byHour = new Map<number, number>();
  for (const r of records(rows)) byHour.set(num(r.hour), num(r.applied));
  return Array.from({ length: 24 }, (_, h) => ({ label: `${String(h).padStart(2, '0')}:00`, value: byHour.get(h) ?? 0 }));
}

export interface SessionGroup {
  board: string;
  applied: number;
  sessions: number;
}

/** Sessions grouped by board ("Unknown" when empty), boards in order of first appearance. */
export function sessionsByBoard(rows: unknown): SessionGroup[] {
  const groups = new Map<string, SessionGroup>();
  for (const r of records(rows)) {
    const board = valueText(r.platform) || 'Unknown';
    const g = groups.get(board) ?? { board, applied: 0, sessions: 0 };
    g.applied += num(r.jobs_applied);
    g.sessions += 1;
    groups.set(board, g);
  }
  return [...groups.values()];
}

export interface BoardTotals {
  platform: string;
  applied: number;
  failed: number;
  skipped: number;
}

export function boardTotals(platforms: unknown): BoardTotals[] {
  return records(platforms).map((p) => ({
    platform: valueText(p.platform),
    applied: num(p.total_applied),
    failed: num(p.total_failed),
    skipped: num(p.total_skipped),
  }));
}

/** The boards of the overview, or only the chosen one (compared without regard to case). */
export function chosenBoards(boards: BoardTotals[], board: string): BoardTotals[] {
  if (board === 'all') return boards;
  const wanted = board.toLowerCase();
  return boards.filter((b) => b.platform.toLowerCase() === wanted);
}

/** Applied over applied and failed, in per cent with one decimal; skipped jobs do not count. */
export function boardRate(b: Pick<BoardTotals, 'applied' | 'failed'>): number {
  const tried = b.applied + b.failed;
  return tried > 0 ? roundOneDecimal((b.applied / tried) * 100) : 0;
}

export const BOARDS_PER_PAGE = 3;

export const pageCount = (items: number): number => Math.max(1, Math.ceil(items / BOARDS_PER_PAGE));

/** A page index that still exists after the list changed. */
export const clampPage = (page: number, items: number): number => Math.min(Math.max(0, page), pageCount(items) - 1);

export function pageItems<T>(items: readonly T[], page: number): T[] {
  const p = clampPage(page, items.length);
  return items.slice(p * BOARDS_PER_PAGE, (p + 1) * BOARDS_PER_PAGE);
}

/** The four bars of the job statistics; "In Progress" is the queue's pending count. */
export function jobStatsBars(t: Totals, inProgress: number): Bar[] {
  return [
    { label: 'Applied', value: t.applied },
    { label: 'Failed', value: t.failed },
    { label: 'Skipped', value: t.skipped },
    { label: 'In Progress', value: inProgress },
  ];
}

export interface Reason {
  reason: string;
  count: number;
  examples: string[];
}

export function reasonRows(rows: unknown): Reason[] {
  return records(rows).map((r) => ({ reason: valueText(r.reason), count: num(r.count), examples: Array.isArray(r.examples) ? r.examples.map(valueText) : [] }));
}

/** Label and count pairs of a named list, limited to the first `limit`. */
export function namedCounts(rows: unknown, name: string, countField: string, limit = Infinity): Bar[] {
  return records(rows)
    .slice(0, limit)
    .map((r) => ({ label: valueText(r[name]), value: num(r[countField]) }));
}

export interface DatedValue {
  date: string;
  value: number;
}

/** Date and value pairs sorted by date ascending. */
export function datedSeries(rows: unknown, valueField: string): DatedValue[] {
  return records(rows)
    .map((r) => ({ date: valueText(r.date), value: num(r[valueField]) }))
    .filter((p) => p.date !== '')
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

export interface HeatDay {
  day: string;
  count: number;
}

export function heatDays(rows: unknown): HeatDay[] {
  return records(rows)
    .map((r) => ({ day: valueText(r.day).slice(0, 10), count: num(r.count) }))
    .filter((d) => d.day !== '');
}

/** The calendar's first and last day (days sorted as text), and the visual map's top. */
export function heatmapRange(days: readonly HeatDay[]): { from: string; to: string; max: number } | null {
  if (days.length === 0) return null;
  const sorted = days.map((d) => d.day).sort();
  return { from: sorted[0], to: sorted[sorted.length - 1], max: Math.max(1, ...days.map((d) => d.count)) };
}

/** Rows of the four horizontal category charts. */
export const horizontalHeight = (rows: number): number => Math.max(300, 48 + 24 * rows);
