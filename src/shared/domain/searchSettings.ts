// The board settings shared by a board's configuration page and the settings
// page: pace, the fallback location and jobs per run, with their writes. The
// proxy's are in ./proxySettings.ts.
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { settingsKeys, settingsOf } from './settings';
import { asObject, text } from './json';

const settingsQuery = (key: readonly string[], path: string) => ({
  queryKey: key,
  queryFn: ({ signal }: { signal: AbortSignal }) => apiClient.get<unknown>(path, { signal }),
});

export const useSpeedSettings = () => useQuery(settingsQuery(settingsKeys.speed, '/api/settings/speed'));
export const useJobSearchSettings = () => useQuery(settingsQuery(settingsKeys.jobSearch, '/api/settings/job-search'));

export type Pace = 'slow' | 'medium' | 'fast';

/** The pace of one board; slow when unset or unknown. */
export function readPace(answer: unknown, slug: string): Pace {
  const v = settingsOf(answer)[slug];
  return v === 'medium' || v === 'fast' ? v : 'slow';
}

/** The global pace multiplier; 1 when absent or not a positive number. */
export function readDelayMultiplier(answer: unknown): number {
  const v = settingsOf(answer).delay_multiplier;
  return typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 1;
}

/** The fallback search location; empty when absent. */
export function readLocation(answer: unknown): string {
  const v = settingsOf(answer).location;
  return text(v);
}

/** Jobs per run of every board, whole numbers only. */
export function readJobsPerRun(answer: unknown): Record<string, number> {
  const map = asObject(settingsOf(answer).num_jobs_to_apply) ?? {};
  return Object.fromEntries(
    Object.entries(map).filter((e): e is [string, number] => typeof e[1] === 'number' && Number.isInteger(e[1])),
  );
}

/** Sends only the given pace members. */
export function postPace(change: Record<string, string | number>): Promise<unknown> {
  return apiClient.post('/api/settings/speed', change);
}

/** A job-search write; one the server did not confirm fails with its message. */
export async function postJobSearch(body: { location?: string; num_jobs_to_apply?: Record<string, number> }): Promise<unknown> {
  const answer = asObject(await apiClient.post('/api/settings/job-search', body));
  if (answer?.success !== true) {
    throw new Error(typeof answer?.message === 'string' && answer.message ? answer.message : 'Save was not confirmed by the server');
  }
  return answer;
}
