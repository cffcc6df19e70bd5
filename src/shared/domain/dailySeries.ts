// Applications per day: the backend's daily series and its values on local dates.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { analyticsKey, analyticsUrl, type AnalyticsParams } from './analytics';
import { addLocalDays, localDateKey } from './dates';

export const DAILY_PATH = '/api/analytics/daily';

export interface DailyPoint {
  /** The calendar date, YYYY-MM-DD (the first ten characters of the backend's text). */
  date: string;
  applied: number;
}

/** The `daily_stats` of an answer; entries without a date are dropped, a missing count is 0. */
export function parseDailySeries(body: unknown): DailyPoint[] {
  const rows = (body as { daily_stats?: unknown } | null)?.daily_stats;
  if (!Array.isArray(rows)) return [];
  const out: DailyPoint[] = [];
  for (const row of rows) {
    const date = (row as { date?: unknown } | null)?.date;
    if (typeof date !== 'string' || date.length < 10) continue;
    const n = (row as { jobs_applied?: unknown }).jobs_applied;
    out.push({ date: date.slice(0, 10), applied: typeof n === 'number' && Number.isFinite(n) ? n : 0 });
  }
  return out;
}

/** The series in date order, oldest first. */
export function sortByDate(points: readonly DailyPoint[]): DailyPoint[] {
  return [...points].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/** Applications on one local calendar date (YYYY-MM-DD); 0 when the series has none. */
export function valueOnDate(points: readonly DailyPoint[], dateKey: string): number {
  let n = 0;
  for (const p of points) if (p.date === dateKey) n += p.applied;
  return n;
}

/** One value per local date, from `count` − 1 days before `today` up to `today`, 0 where the series has none. */
export function localDaySeries(points: readonly DailyPoint[], count: number, today: Date): DailyPoint[] {
  const byDate = new Map<string, number>();
  for (const p of points) byDate.set(p.date, (byDate.get(p.date) ?? 0) + p.applied);
  const out: DailyPoint[] = [];
  for (let back = count - 1; back >= 0; back--) {
    const date = localDateKey(addLocalDays(today, -back));
    out.push({ date, applied: byDate.get(date) ?? 0 });
  }
  return out;
}

export function dailySeriesQuery(params: AnalyticsParams) {
  return queryOptions({
    queryKey: analyticsKey(DAILY_PATH, params),
    queryFn: async ({ signal }) => parseDailySeries(await apiClient.get(analyticsUrl(DAILY_PATH, params), { signal })),
  });
}

export function useDailySeries(
  params: AnalyticsParams,
  options: { enabled?: boolean; refetchInterval?: number | false; staleTime?: number } = {},
) {
  return useQuery({
    ...dailySeriesQuery(params),
    enabled: options.enabled ?? true,
    refetchInterval: options.refetchInterval ?? false,
    staleTime: options.staleTime ?? 0,
  });
}
