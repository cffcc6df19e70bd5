// Cover-letter calls and their query keys.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMutation } from '../../../shared/query/mutation';
import { AI_TIMEOUT_MS, apiClient } from '../../../shared/api/client';
import { readGeneration, readHistoryEntry, readHistoryList, type GenerationResult, type LetterInputs } from './logic';

export const HISTORY_LIMIT = 50;

export const letterKeys = {
  history: ['cover-letter', 'history'] as const,
  list: ['cover-letter', 'history', HISTORY_LIMIT] as const,
  entry: (id: string | number) => ['cover-letter', 'history-entry', id] as const,
};

const handled = { handlesError: true } as const;

/** Generating waits for the AI model and is never repeated by the client. */
export async function generateLetter(inputs: LetterInputs) {
  const answer = await apiClient.post(
    '/api/cover-letter/generate',
    { company_name: inputs.companyName, job_title: inputs.jobTitle, job_description: inputs.jobDescription },
    { timeoutMs: AI_TIMEOUT_MS, maxRetries: 0 },
  );
  return readGeneration(answer);
}

export function useLetterHistory(enabled: boolean) {
  return useQuery({
    queryKey: letterKeys.list,
    queryFn: async () => readHistoryList(await apiClient.get(`/api/cover-letter/history?limit=${HISTORY_LIMIT}`)),
    enabled,
  });
}

export function useLetterEntry(id: string | number | null) {
  return useQuery({
    queryKey: letterKeys.entry(id ?? ''),
    queryFn: async () => readHistoryEntry(await apiClient.get(`/api/cover-letter/history/${encodeURIComponent(String(id))}`)),
    enabled: id !== null,
  });
}

/** Generation, with its outcome handled even when the view that started it has gone. */
export function useGenerateLetter(handlers: { onSuccess: (r: GenerationResult) => void; onError: (e: unknown) => void }) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: generateLetter,
    meta: handled,
    onSuccess: (result) => {
      void client.invalidateQueries({ queryKey: letterKeys.history });
      handlers.onSuccess(result);
    },
    onError: handlers.onError,
  });
}

export function useLetterActions() {
  const client = useQueryClient();
  const refresh = () => client.invalidateQueries({ queryKey: letterKeys.history });
  const remove = useMutation({
    mutationFn: (id: string | number) => apiClient.delete(`/api/cover-letter/history/${encodeURIComponent(String(id))}`),
    meta: handled,
    onSuccess: (_a, id) => {
      client.removeQueries({ queryKey: letterKeys.entry(id) });
      return refresh();
    },
  });
  const clear = useMutation({
    mutationFn: () => apiClient.delete('/api/cover-letter/history'),
    meta: handled,
    onSuccess: () => refresh(),
  });
  return { remove, clear };
}
