// Calls of the job-board pages: a board's search settings, cap, pace, jobs per run and proxy routing.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../../shared/api/client';
import { boardKeys } from '../../shared/domain/boards';
import { useMutation } from '../../shared/query/mutation';
import { postProxy, proxySettingsQuery, readProxy } from '../../shared/domain/proxySettings';
import { readFresh } from '../../shared/query/fresh';
import { refreshAfterRunConfigSave, runConfigQuery, saveRunConfig, type RunConfig } from '../../shared/domain/runConfig';
import { postJobSearch, postPace } from '../../shared/domain/searchSettings';
import { settingsKeys } from '../../shared/domain/settings';
import { proxyRoutingBody } from './runConfig';

const board = (slug: string) => encodeURIComponent(slug);

export const useRunConfig = (slug: string) => useQuery(runConfigQuery(slug));

/** Saves the whole form; resolves to the active job titles. */
export function useSaveRunConfig(slug: string) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (config: RunConfig) => saveRunConfig(slug, config),
    onSuccess: () => refreshAfterRunConfigSave(qc, slug),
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

/** Sends one board's jobs per run: the write takes the boards it is given and keeps the others as stored. */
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

/** One board's routing; the proxy write takes the whole record, so it goes over the proxy as stored now. */
export function useSaveRouting() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: async ({ slug, routed }: { slug: string; routed: boolean }) =>
      postProxy(proxyRoutingBody(readProxy(await readFresh(qc, proxySettingsQuery)), slug, routed)),
    onSuccess: () => void qc.invalidateQueries({ queryKey: settingsKeys.proxy }),
  });
}
