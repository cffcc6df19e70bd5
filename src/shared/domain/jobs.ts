// The jobs list every page reads (one cached list of application records), the
// job statistics and the "jobs" query keys.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiClient, type RequestOptions } from '../api/client';
import { readApplications } from './applicationsReader';
import { num } from './json';

export {
  parseApplications,
  toApplicationRecord,
  updateApplication,
  type ApplicationRecord,
  type ApplicationStatus,
} from './applicationRecords';
import type { ApplicationRecord } from './applicationRecords';

export const jobKeys = {
  all: ['jobs'] as const,
  list: ['jobs', 'list'] as const,
  stats: ['jobs', 'stats'] as const,
  missingInfo: ['jobs', 'missing-info', 14] as const,
  failed: ['jobs', 'failed'] as const,
  cleanupPreview: ['jobs', 'cleanup-preview'] as const,
};

/** The jobs list asks for every record at once. */
export const JOBS_LIST_LIMIT = 100_000;

export async function fetchApplications(signal?: AbortSignal): Promise<ApplicationRecord[]> {
  // Taken as a blob: the browser gathers the answer, and the page's thread never holds up to read it.
  const body = await apiClient.get<Blob>(`/api/jobs/applications?limit=${JOBS_LIST_LIMIT}`, { signal, responseType: 'blob' });
  return readApplications(body, signal);
}

/** The shared jobs-list query: fetched when a reader opens and after every "jobs" invalidation; no polling. */
export const applicationsQuery = queryOptions({
  queryKey: jobKeys.list,
  queryFn: ({ signal }) => fetchApplications(signal),
  // A refetch replaces the list whole: comparing up to 100,000 records field by field costs more than it saves.
  structuralSharing: false,
});

export function useApplications(options: { enabled?: boolean } = {}) {
  return useQuery({ ...applicationsQuery, enabled: options.enabled ?? true });
}

/** The job statistics: totals over every application the backend holds. */
export interface JobStats {
  total: number;
  completed: number;
  inProgress: number;
  failed: number;
}

export function parseJobStats(body: unknown): JobStats {
  const a = (body as { analytics?: Record<string, unknown> } | null)?.analytics ?? {};
  return { total: num(a.total), completed: num(a.applied), inProgress: num(a.pending), failed: num(a.failed) };
}

const fetchJobStats = async (options: RequestOptions) => parseJobStats(await apiClient.get('/api/jobs/analytics', options));

export const jobStatsQuery = queryOptions({
  queryKey: jobKeys.stats,
  queryFn: ({ signal }) => fetchJobStats({ signal }),
});

/** The same read for the application's frame, through its lane. */
export const frameJobStatsQuery = queryOptions({
  queryKey: jobKeys.stats,
  queryFn: ({ signal }) => fetchJobStats({ signal, lane: 'frame' }),
});

export function useJobStats(options: { refetchInterval?: number | false; enabled?: boolean } = {}) {
  return useQuery({ ...jobStatsQuery, refetchInterval: options.refetchInterval ?? false, enabled: options.enabled ?? true });
}
