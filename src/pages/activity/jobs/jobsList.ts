// The Jobs tab's list: status presentation, filters, sorting, day groups and times.
import type { ApplicationRecord } from '../../../shared/domain/jobs';
import { dateFormat, localDaysBetween, parseBackendDate } from '../../../shared/domain/dates';

export const STATUS_PRESENTATION: Readonly<Record<string, { label: string; colour: string }>> = {
  completed: { label: 'Applied', colour: '--sage' },
  in_progress: { label: 'In progress', colour: '--amber' },
  failed: { label: 'Failed', colour: '--clay' },
  skipped: { label: 'Skipped', colour: '--text-tertiary' },
};

export function statusPresentation(status: string): { label: string; colour: string } {
  return STATUS_PRESENTATION[status] ?? { label: 'Unknown', colour: '--text-tertiary' };
}

export type StatusFilter = 'all' | 'completed' | 'in_progress' | 'failed' | 'skipped';

export const STATUS_CHIPS: readonly { value: StatusFilter; label: string }[] = [
  { value: 'all', label: 'All' },
  { value: 'completed', label: 'Applied' },
  { value: 'in_progress', label: 'In progress' },
  { value: 'failed', label: 'Failed' },
  { value: 'skipped', label: 'Skipped' },
];

export interface JobFilters {
  search: string;
  status: StatusFilter;
  board: string;
  today: boolean;
  sort: 'newest' | 'oldest';
}

export const DEFAULT_FILTERS: JobFilters = { search: '', status: 'all', board: 'all', today: false, sort: 'newest' };

/** A record with what filtering, sorting and grouping need, worked out once per list. */
export interface Prepared {
  record: ApplicationRecord;
  /** Applied time in ms, null when the date does not parse. */
  time: number | null;
  /** Local calendar day as yyyymmdd, null when the date does not parse. */
  day: number | null;
  /** The lower-cased text the search looks in. */
  haystack: string;
}

export const dayNumber = (d: Date): number => d.getFullYear() * 10_000 + (d.getMonth() + 1) * 100 + d.getDate();

/** The list sorted newest first; records whose date does not parse come last. */
export function prepare(records: readonly ApplicationRecord[]): Prepared[] {
  const out: Prepared[] = records.map((record) => {
    const date = parseBackendDate(record.appliedDate);
    return {
      record,
      time: date ? date.getTime() : null,
      day: date ? dayNumber(date) : null,
      haystack: `${record.company} ${record.title} ${record.location} ${record.url}`.toLowerCase(),
    };
  });
  return out.sort((a, b) => (a.time === null ? (b.time === null ? 0 : 1) : b.time === null ? -1 : b.time - a.time));
}

/** The records the filters keep, in the chosen order (undated ones last either way). */
export function visibleRecords(prepared: readonly Prepared[], f: JobFilters, now: Date): Prepared[] {
  const needle = f.search.trim().toLowerCase();
  const today = dayNumber(now);
  const kept = prepared.filter(
    (p) =>
      (f.status === 'all' || p.record.status === f.status) &&
      (f.board === 'all' || p.record.platform === f.board) &&
      (!f.today || p.day === today) &&
      (needle === '' || p.haystack.includes(needle)),
  );
  if (f.sort === 'newest') return kept;
  const dated = kept.filter((p) => p.time !== null).reverse();
  return dated.length === kept.length ? dated : [...dated, ...kept.filter((p) => p.time === null)];
}

/** What the list showed: the filters it was drawn for and the records they kept. */
export interface Shown {
  prepared: readonly Prepared[];
  filters: JobFilters;
  /** The local day the filters were applied on. */
  day: number;
  visible: Prepared[];
}

/**
 * The records the filters keep. When only the search grew longer since `last`, the
 * records `last` kept are narrowed instead of the whole list, and `last.visible`
 * itself is given back when the longer search drops none of them.
 */
export function visibleAfter(prepared: readonly Prepared[], f: JobFilters, now: Date, last: Shown | null): Prepared[] {
  const needle = f.search.trim().toLowerCase();
  const before = last?.filters.search.trim().toLowerCase() ?? '';
  const narrowing =
    last !== null &&
    last.prepared === prepared &&
    last.day === dayNumber(now) &&
    last.filters.status === f.status &&
    last.filters.board === f.board &&
    last.filters.today === f.today &&
    last.filters.sort === f.sort &&
    needle.startsWith(before);
  if (!narrowing) return visibleRecords(prepared, f, now);
  const kept = needle === before ? last.visible : last.visible.filter((p) => p.haystack.includes(needle));
  return kept.length === last.visible.length ? last.visible : kept;
}

/** The distinct non-empty boards of the whole list, sorted as text. */
export function boardChips(records: readonly ApplicationRecord[]): string[] {
  return [...new Set(records.map((r) => r.platform).filter(Boolean))].sort();
}

export interface DayHeader {
  kind: 'header';
  key: string;
  label: string;
}

/** A day's header, or a record row (the prepared record itself). */
export type ListItem = DayHeader | Prepared;

export const isHeader = (item: ListItem): item is DayHeader => 'kind' in item;

export const UNKNOWN_DATE_GROUP = { key: '4-unknown', label: 'UNKNOWN DATE' } as const;

const isoDay = (d: Date) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

/** The group of a local day seen from today: its key and its label. */
export function dayGroup(date: Date, now: Date, locale?: string): { key: string; label: string } {
  const back = localDaysBetween(date, now);
  if (back <= 0) return { key: '0-today', label: 'TODAY' };
  if (back === 1) return { key: '1-yesterday', label: 'YESTERDAY' };
  if (back <= 6) {
    const weekday = dateFormat(locale, { weekday: 'long' }).format(date);
    const monthDay = dateFormat(locale, { month: 'long', day: 'numeric' }).format(date);
    return { key: `2-${isoDay(date)}`, label: `${weekday}, ${monthDay}`.toUpperCase() };
  }
  return { key: `3-${isoDay(date)}`, label: dateFormat(locale, { month: 'long', day: 'numeric', year: 'numeric' }).format(date).toUpperCase() };
}

/**
 * One header per day group followed by its rows, groups in the order of the sort;
 * records whose date does not parse close the list in their own group.
 */
export function groupByDay(visible: readonly Prepared[], now: Date, locale?: string): ListItem[] {
  const groups = new Map<string, ListItem[]>();
  const order: string[] = [];
  let lastDay: number | null = null;
  let current: ListItem[] | null = null;
  const undated: ListItem[] = [];
  for (const p of visible) {
    if (p.time === null) {
      undated.push(p);
      continue;
    }
    if (p.day !== lastDay || !current) {
      const g = dayGroup(new Date(p.time), now, locale);
      lastDay = p.day;
      current = groups.get(g.key) ?? null;
      if (!current) {
        current = [{ kind: 'header', key: g.key, label: g.label }];
        groups.set(g.key, current);
        order.push(g.key);
      }
    }
    current.push(p);
  }
  const items = order.flatMap((k) => groups.get(k)!);
  if (undated.length) items.push({ kind: 'header', ...UNKNOWN_DATE_GROUP }, ...undated);
  return items;
}

/** 12- or 24-hour style; the cycle is named, since `hour12: false` gives "24:05" after midnight in some locales. */
const hourCycle = (hour12: boolean) => (hour12 ? 'h12' : 'h23') as Intl.DateTimeFormatOptions['hourCycle'];

const clock = (d: Date, hour12: boolean, locale?: string) =>
  dateFormat(locale, { hour: 'numeric', minute: '2-digit', hourCycle: hourCycle(hour12) }).format(d);

/** The time at the right of a row: the time today, weekday and time this week, else month and day. */
export function rowTime(time: number | null, now: Date, hour12: boolean, locale?: string): string {
  if (time === null) return '—';
  const date = new Date(time);
  if (localDaysBetween(date, now) === 0) return clock(date, hour12, locale);
  if (Math.floor((now.getTime() - time) / 86_400_000) < 7) {
    return `${dateFormat(locale, { weekday: 'short' }).format(date)} ${clock(date, hour12, locale)}`;
  }
  return dateFormat(locale, { month: 'short', day: 'numeric' }).format(date);
}

/** The drawer's applied date and time, e.g. "Sat, May 9, 2026, 2:03 PM". */
export function drawerTime(time: number | null, hour12: boolean, locale?: string): string {
  if (time === null) return '—';
  return dateFormat(locale, {
    weekday: 'short',
    month: 'short',
    day: 'numeric',
    year: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
    hourCycle: hourCycle(hour12),
  }).format(new Date(time));
}
