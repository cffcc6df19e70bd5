// Review mode: the backend holds each application until the user decides.
// Its calls and cache keys; the Settings switch uses the enabled state.
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '../../shared/api/client';
import { asObject, records, text, valueText } from '../../shared/domain/json';

export interface ReviewSummary {
  job_title: string;
  company?: string | null;
  platform?: string | null;
  job_url?: string | null;
  cover_letter?: string | null;
  qa_answers: { q: string; a: string }[];
  custom_fields: { label: string; value: string }[];
}

export type ReviewDecision = 'approve' | 'skip' | 'stop';

export const reviewKeys = {
  all: ['review'] as const,
  enabled: ['review', 'enabled'] as const,
};

/** A quick probe, then holds of 25 s; the hold gets a longer limit of its own so it is never cut short. */
export const PROBE_MS = 100;
export const HOLD_MS = 25_000;
export const HOLD_LIMIT_MS = 35_000;

/** The application that waits for the user: the summary when one is pending and not silent. */
export function waitingSummary(state: unknown): ReviewSummary | null {
  const st = asObject(state);
  const s = asObject(st?.summary);
  if (!st || st.pending !== true || st.silent === true || !s) return null;
  return {
    job_title: valueText(s.job_title),
    company: text(s.company, null),
    platform: text(s.platform, null),
    job_url: text(s.job_url, null),
    cover_letter: text(s.cover_letter, null),
    qa_answers: records(s.qa_answers).map((p) => ({ q: valueText(p.q), a: valueText(p.a) })),
    custom_fields: records(s.custom_fields).map((p) => ({ label: valueText(p.label), value: valueText(p.value) })),
  };
}

export function fetchReviewEnabled(signal?: AbortSignal): Promise<{ enabled: boolean }> {
  return apiClient
    .get<{ enabled?: unknown }>('/api/review/enabled', { signal, lane: 'frame' })
    .then((answer) => ({ enabled: answer?.enabled === true }));
}

/** One wait request: held by the backend for up to `holdMs`. */
export function waitForReview(holdMs: number, signal: AbortSignal): Promise<unknown> {
  return apiClient.get(`/api/review/wait?timeout_ms=${holdMs}`, {
    signal,
    lane: 'frame',
    ...(holdMs === HOLD_MS ? { timeoutMs: HOLD_LIMIT_MS } : {}),
  });
}

export function sendReviewDecision(decision: ReviewDecision): Promise<unknown> {
  return apiClient.post('/api/review/respond', { decision });
}

export function useReviewEnabled() {
  return useQuery({ queryKey: reviewKeys.enabled, queryFn: ({ signal }) => fetchReviewEnabled(signal), staleTime: 60_000 });
}
