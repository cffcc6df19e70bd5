// The Jobs tab's calls: the failed list, the stale preview and the three maintenance actions.
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '../../../shared/api/client';
import { jobKeys } from '../../../shared/domain/jobs';
import { useMutation } from '../../../shared/query/mutation';
import { FAILED_LIMIT } from './maintenance';
import { num, scalarText } from '../../../shared/domain/json';

/** The identifiers of the failed list (at most FAILED_LIMIT). */
export function useFailedIds(enabled: boolean) {
  return useQuery({
    queryKey: jobKeys.failed,
    queryFn: async ({ signal }) => {
      const body = await apiClient.get<{ jobs?: unknown }>(`/api/jobs/failed?limit=${FAILED_LIMIT}`, { signal });
      return Array.isArray(body?.jobs) ? body.jobs.map((j) => scalarText((j as { id?: unknown })?.id)).filter(Boolean) : [];
    },
    enabled,
  });
}

export interface StalePreview {
  staleCount: number;
  daysOld: number;
}

export const STALE_DAYS = 7;

export function useStalePreview(enabled: boolean) {
  return useQuery({
    queryKey: jobKeys.cleanupPreview,
    queryFn: async ({ signal }): Promise<StalePreview> => {
      const body = await apiClient.get<Record<string, unknown>>(`/api/jobs/cleanup/preview?days_old=${STALE_DAYS}`, { signal });
      return { staleCount: num(body?.stale_count), daysOld: num(body?.days_old) || STALE_DAYS };
    },
    enabled,
  });
}

const refreshJobs = { invalidates: [jobKeys.all] };

export function useRequeue() {
  return useMutation({
    mutationFn: async (ids: number[]) => num((await apiClient.post<{ updated?: unknown }>('/api/jobs/requeue', { job_ids: ids }))?.updated),
    meta: refreshJobs,
  });
}

export function useClearExpired() {
  return useMutation({
    mutationFn: async () => num((await apiClient.delete<{ deleted?: unknown }>('/api/jobs/expired'))?.deleted),
    meta: refreshJobs,
  });
}

export function useCleanStale() {
  return useMutation({
    mutationFn: async () => num((await apiClient.post<{ deleted?: unknown }>(`/api/jobs/cleanup?days_old=${STALE_DAYS}`, {}))?.deleted),
    meta: refreshJobs,
  });
}
