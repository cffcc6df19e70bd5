// Calls of the job-board pages: a board's search settings, cap, pace, jobs per run and proxy routing.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { boardKeys } from '../domain/boards';
import { useMutation } from '../query/mutation';
import { confirmedTitles, readRunConfig, type ProxySettings, type RunConfig, proxyRoutingBody } from './runConfig';

export const settingsKeys = {
  speed: ['settings', 'speed'] as const,
  jobSearch: ['settings', 'job-search'] as const,
  proxy: ['settings', 'proxy'] as const,
};

const board = (slug: string) => encodeURIComponent(slug);

export function useRunConfig(slug: string) {
  return useQuery({
    queryKey: boardKeys.config(slug),
    queryFn: async ({ signal }) => readRunConfig(await apiClient.get(`/api/jobs/${board(slug)}/run-config`, { signal })),
  });
}

/** Saves the whole form; resolves to the active job titles. */
export function useSaveRunConfig(slug: string) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: async (config: RunConfig) =>
      confirmedTitles(await apiClient.post(`/api/jobs/${board(slug)}/run-config`, config)),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: boardKeys.config(slug) });
      void qc.invalidateQueries({ queryKey: boardKeys.jobTitleReadiness });
    },
  });
}

export function useSaveCap(slug: string) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (override: number | null) => apiClient.put(`/api/platforms/${board(slug)}/limits`, { override }),
    onSuccess: () => void qc.invalidateQueries({ queryKey: boardKeys.limits(slug) }),
  });
}

const settingsQuery = (key: readonly string[], path: string) => ({
  queryKey: key,
  queryFn: ({ signal }: { signal: AbortSignal }) => apiClient.get<unknown>(path, { signal }),
});

export const useSpeedSettings = () => useQuery(settingsQuery(settingsKeys.speed, '/api/settings/speed'));
export const useJobSearchSettings = () => useQuery(settingsQuery(settingsKeys.jobSearch, '/api/settings/job-search'));
export const useProxySettings = () => useQuery(settingsQuery(settingsKeys.proxy, '/api/settings/proxy'));

export function useSavePace() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (change: Record<string, string>) => apiClient.post('/api/settings/speed', change),
    onSuccess: () => void qc.invalidateQueries({ queryKey: settingsKeys.speed }),
  });
}

/** Sends every board's jobs per run, so a save never loses another board's value. */
export function useSaveJobsPerRun() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: async (perRun: Record<string, number>) => {
      const answer = await apiClient.post<{ success?: unknown }>('/api/settings/job-search', { num_jobs_to_apply: perRun });
      if (answer?.success !== true) throw new Error('Save was not confirmed by the server');
      return answer;
    },
    onSuccess: (answer) => {
      qc.setQueryData(settingsKeys.jobSearch, answer);
      void qc.invalidateQueries({ queryKey: settingsKeys.jobSearch });
    },
  });
}

export function useSaveRouting() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: ({ proxy, slug, routed }: { proxy: ProxySettings; slug: string; routed: boolean }) =>
      apiClient.post('/api/settings/proxy', proxyRoutingBody(proxy, slug, routed)),
    onSuccess: () => void qc.invalidateQueries({ queryKey: settingsKeys.proxy }),
  });
}
