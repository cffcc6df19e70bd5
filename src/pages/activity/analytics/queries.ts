// The Analytics tab's calls, each cached per path and parameters.
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '../../../shared/api/client';
import { analyticsKey, analyticsUrl, type AnalyticsParams } from '../../../shared/domain/analytics';
import { useDailySeries } from '../../../shared/domain/dailySeries';
import { readTotals, type Totals } from './summary';
import { requestDays, type Range } from './ranges';

const SECOND = 1000;

export interface ChartFilters {
  range: Range;
  /** `all` or one board slug. */
  board: string;
}

const platformOf = (f: ChartFilters): string | null => (f.board === 'all' ? null : f.board);

export interface Overview {
  totals: Totals;
  platforms: unknown;
}

/** The summary totals and the per-board totals: all boards, or the chosen one. */
export function useOverview(f: ChartFilters) {
  const path = f.board === 'all' ? '/api/analytics/overview' : `/api/analytics/platform/${encodeURIComponent(f.board)}`;
  const params: AnalyticsParams = { days: requestDays(f.range, 'overview'), platform: null };
  return useQuery({
    queryKey: analyticsKey(path, params),
    queryFn: async ({ signal }): Promise<Overview> => {
      const body = (await apiClient.get(analyticsUrl(path, params), { signal })) as Record<string, unknown> | null;
      return { totals: readTotals(f.board === 'all' ? body?.overall : body?.stats), platforms: body?.platforms };
    },
    staleTime: 30 * SECOND,
    refetchInterval: 60 * SECOND,
  });
}

export function useTrend(f: ChartFilters, enabled: boolean) {
  return useDailySeries(
    { days: requestDays(f.range, 'overview'), platform: platformOf(f) },
    { enabled, staleTime: 30 * SECOND, refetchInterval: 60 * SECOND },
  );
}

/** One analytics series with the range's days and the board, fresh for `staleSeconds`. */
export function useSeries(path: string, f: ChartFilters, enabled: boolean, staleSeconds = 30) {
  const params: AnalyticsParams = { days: requestDays(f.range, 'series'), platform: platformOf(f) };
  return useQuery({
    queryKey: analyticsKey(path, params),
    queryFn: ({ signal }) => apiClient.get<Record<string, unknown>>(analyticsUrl(path, params), { signal }),
    staleTime: staleSeconds * SECOND,
    enabled,
  });
}

/** Job titles take no parameters and are asked for on every opening. */
export function useJobTitles(enabled: boolean) {
  const path = '/api/jobs/analytics/job-titles';
  return useQuery({
    queryKey: analyticsKey(path, { days: null, platform: null }),
    queryFn: ({ signal }) => apiClient.get<Record<string, unknown>>(path, { signal }),
    staleTime: 0,
    refetchOnMount: 'always',
    enabled,
  });
}
