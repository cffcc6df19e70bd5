// Calls of the job-board pages: a board's search settings, cap, pace, jobs per run and proxy routing.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { boardKeys } from '../domain/boards';
import { useMutation } from '../query/mutation';
import { settingsKeys } from '../domain/settings';
import { postJobSearch, postPace, postProxy, type ProxySettings } from '../domain/searchSettings';
import { confirmedTitles, readRunConfig, type RunConfig, proxyRoutingBody } from './runConfig';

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

export function useSavePace() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (change: Record<string, string>) => postPace(change),
    onSuccess: () => void qc.invalidateQueries({ queryKey: settingsKeys.speed }),
  });
}

/** Sends every board's jobs per run, so a save never loses another board's value. */
export function useSaveJobsPerRun() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (perRun: Record<string, number>) => postJobSearch({ num_jobs_to_apply: perRun }),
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
      postProxy(proxyRoutingBody(proxy, slug, routed)),
    onSuccess: () => void qc.invalidateQueries({ queryKey: settingsKeys.proxy }),
  });
}
