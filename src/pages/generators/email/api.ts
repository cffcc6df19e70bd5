// Recruiter e-mail reply calls and their query keys.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMutation } from '../../../shared/query/mutation';
import { AI_TIMEOUT_MS, apiClient } from '../../../shared/api/client';
import { readAnalysis, readReply, readReplyHistory, readStats, type AnalysisView } from './logic';
import { asObject, text } from '../../../shared/domain/json';

export const HISTORY_LIMIT = 50;

export const emailKeys = {
  all: ['email'] as const,
  history: ['email', 'history', HISTORY_LIMIT, false] as const,
  stats: ['email', 'responder-stats'] as const,
};

const handled = { handlesError: true } as const;
/** AI calls wait for the model and are never repeated by the client. */
const aiCall = { timeoutMs: AI_TIMEOUT_MS, maxRetries: 0 };

export function useResponderStats() {
  return useQuery({
    queryKey: emailKeys.stats,
    queryFn: async () => readStats(await apiClient.get('/api/email-responder/stats')),
  });
}

export function useReplyHistory(enabled: boolean) {
  return useQuery({
    queryKey: emailKeys.history,
    queryFn: async () =>
      readReplyHistory(await apiClient.get(`/api/email-responder/history?limit=${HISTORY_LIMIT}&responded_only=false`)),
    enabled,
  });
}

export interface ConnectionTest {
  success: boolean;
  message: string;
  error: string;
}

export function useConnectionTest() {
  return useMutation({
    mutationFn: async (): Promise<ConnectionTest> => {
      const a = asObject(await apiClient.post('/api/email-responder/test', {}, { timeoutMs: AI_TIMEOUT_MS })) ?? {};
      return { success: a.success === true, message: text(a.message), error: text(a.error) };
    },
    meta: handled,
  });
}

export function useGenerateReply(handlers: { onSuccess: (reply: string) => void; onError: (e: unknown) => void }) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (emailText: string) =>
      readReply(await apiClient.post('/api/email-responder/generate', { email_text: emailText, tone: 'professional' }, aiCall)),
    meta: handled,
    onSuccess: (reply) => {
      void client.invalidateQueries({ queryKey: emailKeys.all });
      handlers.onSuccess(reply);
    },
    onError: handlers.onError,
  });
}

export function useAnalyzeEmail(handlers: { onSuccess: (a: AnalysisView) => void; onError: (e: unknown) => void }) {
  return useMutation({
    mutationFn: async (emailText: string) =>
      readAnalysis(await apiClient.post('/api/email-responder/analyze', { email_content: emailText }, aiCall)),
    meta: handled,
    onSuccess: handlers.onSuccess,
    onError: handlers.onError,
  });
}

export function useReplyHistoryActions() {
  const client = useQueryClient();
  const refresh = () => client.invalidateQueries({ queryKey: emailKeys.history });
  const remove = useMutation({
    mutationFn: (id: string | number) => apiClient.delete(`/api/email-responder/history/${encodeURIComponent(String(id))}`),
    meta: handled,
    onSuccess: () => refresh(),
  });
  const clear = useMutation({
    mutationFn: () => apiClient.delete('/api/email-responder/history'),
    meta: handled,
    onSuccess: () => refresh(),
  });
  return { remove, clear };
}
