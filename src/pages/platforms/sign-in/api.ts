// Calls of the sign-in page: the board's sign-in status, session refresh, sign-out and the saved sign-in.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient, BROWSER_TIMEOUT_MS } from '../../../shared/api/client';
import { boardKeys } from '../../../shared/domain/boards';
import { useMutation } from '../../../shared/query/mutation';
import { readSignInStatus } from './logic';

const board = (slug: string) => encodeURIComponent(slug);

export const savedSignInKey = (slug: string) => ['auth', 'saved-sign-in', slug] as const;

export function useSignInStatus(slug: string) {
  return useQuery({
    queryKey: boardKeys.auth(slug),
    queryFn: async ({ signal }) => readSignInStatus(await apiClient.get(`/api/auth/health/${board(slug)}`, { signal })),
  });
}

export function useRefreshSession(slug: string) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: () => apiClient.post(`/api/auth/${board(slug)}/refresh-session`, {}, { timeoutMs: BROWSER_TIMEOUT_MS }),
    // Every board read, the board's sign-in status (boardKeys.auth) among them.
    onSuccess: () => void qc.invalidateQueries({ queryKey: boardKeys.all }),
  });
}

export function useSignOut(slug: string) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: () => apiClient.delete(`/api/auth/${board(slug)}/cookies`),
    onSuccess: () => void qc.invalidateQueries({ queryKey: boardKeys.all }),
  });
}

export interface SavedSignIn {
  saved: boolean;
  emailHint: string | null;
}

const readSaved = (answer: unknown): SavedSignIn => {
  const a = (answer ?? {}) as { saved?: unknown; email_hint?: unknown };
  return { saved: a.saved === true, emailHint: typeof a.email_hint === 'string' && a.email_hint ? a.email_hint : null };
};

export function useSavedSignIn(slug: string, enabled: boolean) {
  return useQuery({
    queryKey: savedSignInKey(slug),
    queryFn: async ({ signal }) => readSaved(await apiClient.get(`/api/auth/${board(slug)}/saved-sign-in`, { signal })),
    enabled,
  });
}

/** Saving or removing writes the new state into the cache, then refreshes it. */
export function useChangeSavedSignIn(slug: string) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: async (change: { email: string; password: string } | null): Promise<SavedSignIn> => {
      if (change === null) {
        await apiClient.delete(`/api/auth/${board(slug)}/saved-sign-in`);
        return { saved: false, emailHint: null };
      }
      return readSaved(await apiClient.post(`/api/auth/${board(slug)}/saved-sign-in`, change));
    },
    onSuccess: (state) => {
      qc.setQueryData(savedSignInKey(slug), state);
      void qc.invalidateQueries({ queryKey: savedSignInKey(slug) });
    },
  });
}
