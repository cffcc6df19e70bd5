// Calls of the assistant's three tabs: the AI answer cache, the answer check and the
// live helper's hand-written pairs.
import { keepPreviousData, queryOptions, useQuery } from '@tanstack/react-query';
import { AI_TIMEOUT_MS, apiClient } from '../../shared/api/client';
import { answerCheckKey } from '../../shared/domain/answerCheck';
import { qaKeys } from '../../shared/domain/qaKeys';
import { useMutation } from '../../shared/query/mutation';
import { cacheListPath, readCache, readCacheStats } from './cache';
import { resolveBody, type Resolution } from './check';
import { createBody, createdId, flattenSessions, updateBody, type HelperPair } from './helper';

const CACHE_FRESH_MS = 30_000;
const segment = (id: string) => encodeURIComponent(id);

// ------------------------------------------------------------------ AI answer cache

export function cacheListQuery(search: string) {
  return queryOptions({
    queryKey: qaKeys.aiCacheList('', '', search),
    queryFn: async ({ signal }) => readCache(await apiClient.get(cacheListPath(search), { signal })),
    staleTime: CACHE_FRESH_MS,
    // A new search keeps the last list on screen until its answer arrives.
    placeholderData: keepPreviousData,
  });
}

export const cacheStatsQuery = queryOptions({
  queryKey: qaKeys.aiCacheStats,
  queryFn: async ({ signal }) => readCacheStats(await apiClient.get('/api/ai-cache/stats', { signal })),
});

export const useCacheList = (search: string) => useQuery(cacheListQuery(search));
export const useCacheStats = () => useQuery(cacheStatsQuery);

const refreshCache = { meta: { invalidates: [qaKeys.aiCache] } };

export function useCacheChanges() {
  return {
    update: useMutation({
      mutationFn: ({ id, answer }: { id: string; answer: string }) => apiClient.put(`/api/ai-cache/${segment(id)}`, { answer }),
      ...refreshCache,
    }),
    remove: useMutation({ mutationFn: (id: string) => apiClient.delete(`/api/ai-cache/${segment(id)}`), ...refreshCache }),
    clear: useMutation({ mutationFn: () => apiClient.delete('/api/ai-cache'), ...refreshCache }),
    regenerate: useMutation({
      mutationFn: () => apiClient.post('/api/ai-cache/regenerate', {}, { timeoutMs: AI_TIMEOUT_MS }),
      ...refreshCache,
    }),
  };
}

// ------------------------------------------------------------------ answer check

export function useCheckChanges() {
  return {
    run: useMutation({
      mutationFn: () => apiClient.post<{ started?: unknown }>('/api/answer-review/run', {}),
      meta: { invalidates: [answerCheckKey] },
    }),
    resolve: useMutation({
      mutationFn: ({ id, action, answer }: { id: string; action: Resolution; answer?: string }) =>
        apiClient.post(`/api/answer-review/${segment(id)}/resolve`, resolveBody(action, answer)),
      meta: { invalidates: [answerCheckKey, qaKeys.aiCache] },
    }),
  };
}

// ------------------------------------------------------------------ live helper

export const helperQuery = queryOptions({
  queryKey: qaKeys.manual,
  queryFn: async ({ signal }) => flattenSessions(await apiClient.get('/api/manual-qa/sessions', { signal })),
});

export const useHelperPairs = () => useQuery(helperQuery);

const refreshHelper = { meta: { invalidates: [qaKeys.manual] } };

export function useHelperChanges() {
  return {
    /** Gives the new pair's id when the answer names one. */
    create: useMutation({
      mutationFn: async (pair: HelperPair) => createdId(await apiClient.post('/api/manual-qa/sessions', createBody(pair))),
      ...refreshHelper,
    }),
    update: useMutation({
      mutationFn: (pair: HelperPair) => apiClient.put(`/api/manual-qa/qa/${segment(pair.id)}`, updateBody(pair)),
      ...refreshHelper,
    }),
    remove: useMutation({ mutationFn: (id: string) => apiClient.delete(`/api/manual-qa/qa/${segment(id)}`), ...refreshHelper }),
  };
}
