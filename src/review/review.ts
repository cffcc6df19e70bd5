// Review mode: the backend holds each application until the user decides.
// Its calls and cache keys; the Settings switch uses the enabled state.
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '../api/client';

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

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);
const textOf = (v: unknown): string => (typeof v === 'string' ? v : v == null ? '' : String(v));

/** The application that waits for the user: the summary when one is pending and not silent. */
export function waitingSummary(state: unknown): ReviewSummary | null {
  if (!isObject(state) || state.pending !== true || state.silent === true || !isObject(state.summary)) return null;
  const s = state.summary;
  const pairs = (v: unknown) => (Array.isArray(v) ? v.filter(isObject) : []);
  return {
    job_title: textOf(s.job_title),
    company: typeof s.company === 'string' ? s.company : null,
    platform: typeof s.platform === 'string' ? s.platform : null,
    job_url: typeof s.job_url === 'string' ? s.job_url : null,
    cover_letter: typeof s.cover_letter === 'string' ? s.cover_letter : null,
    qa_answers: pairs(s.qa_answers).map((p) => ({ q: textOf(p.q), a: textOf(p.a) })),
    custom_fields: pairs(s.custom_fields).map((p) => ({ label: textOf(p.label), value: textOf(p.value) })),
  };
}

export function fetchReviewEnabled(signal?: AbortSignal): Promise<{ enabled: boolean }> {
  return apiClient
    .get<{ enabled?: unknown }>('/api/review/enabled', { signal })
    .then((answer) => ({ enabled: answer?.enabled === true }));
}

/** One wait request: held by the backend for up to `holdMs`. */
export function waitForReview(holdMs: number, signal: AbortSignal): Promise<unknown> {
  return apiClient.get(`/api/review/wait?timeout_ms=${holdMs}`, {
    signal,
    ...(holdMs === HOLD_MS ? { timeoutMs: HOLD_LIMIT_MS } : {}),
  });
}

export function sendReviewDecision(decision: ReviewDecision): Promise<unknown> {
  return apiClient.post('/api/review/respond', { decision });
}

export function useReviewEnabled() {
  return useQuery({ queryKey: reviewKeys.enabled, queryFn: ({ signal }) => fetchReviewEnabled(signal), staleTime: 60_000 });
}
