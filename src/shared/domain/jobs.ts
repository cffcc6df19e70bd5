// The jobs list every page reads (one cached list of application records), the
// job statistics and the "jobs" query keys.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { parseOutcome, type Outcome } from './outcomes';
import { num, scalarText } from './json';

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

export type ApplicationStatus = 'completed' | 'in_progress' | 'failed' | 'skipped';

/** One application as the interface holds it. */
export interface ApplicationRecord {
  id: string;
  title: string;
  company: string;
  location: string;
  platform: string;
  url: string;
  /** "completed", "in_progress", "failed", "skipped", or whatever else the backend sent. */
  status: string;
  /** When it was applied (or queued), as the backend's date-time text; "" when unknown. */
  appliedDate: string;
  lastUpdated: string;
  errorMessage: string | null;
  outcome: Outcome | null;
}

/** One element of the backend's `jobs` array as a record; null when it has no identifier. */
export function toApplicationRecord(raw: unknown): ApplicationRecord | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  if (r.id === undefined || r.id === null || r.id === '') return null;
  const dateAdded = scalarText(r.date_added);
  return {
    id: String(r.id),
    title: scalarText(r.job_title),
    company: scalarText(r.company),
    location: scalarText(r.location),
    platform: scalarText(r.platform),
    url: scalarText(r.url),
    status: scalarText(r.application_status),
    appliedDate: scalarText(r.applied_date) || dateAdded,
    lastUpdated: dateAdded,
    errorMessage: typeof r.error_message === 'string' && r.error_message !== '' ? r.error_message : null,
    outcome: parseOutcome(r.outcome),
  };
}

/** The records of a jobs-list answer; a missing array counts as empty. */
export function parseApplications(body: unknown): ApplicationRecord[] {
  const jobs = (body as { jobs?: unknown } | null)?.jobs;
  if (!Array.isArray(jobs)) return [];
  const out: ApplicationRecord[] = [];
  for (const raw of jobs) {
    const record = toApplicationRecord(raw);
    if (record) out.push(record);
  }
  return out;
}

export async function fetchApplications(signal?: AbortSignal): Promise<ApplicationRecord[]> {
  const body = await apiClient.get(`/api/jobs/applications?limit=${JOBS_LIST_LIMIT}`, { signal });
  return parseApplications(body);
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

export const jobStatsQuery = queryOptions({
  queryKey: jobKeys.stats,
  queryFn: async ({ signal }) => parseJobStats(await apiClient.get('/api/jobs/analytics', { signal })),
});

export function useJobStats(options: { refetchInterval?: number | false; enabled?: boolean } = {}) {
  return useQuery({ ...jobStatsQuery, refetchInterval: options.refetchInterval ?? false, enabled: options.enabled ?? true });
}
