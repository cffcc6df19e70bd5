// The answer check: the AI's look over the answers the bot typed into forms.
// Read by the assistant's "Check answers" tab and the dashboard's answer-check panel;
// both share this query and its rule: fetched every 3 s while a check runs, else never.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { qaKeys } from './qaKeys';
import { asObject, num, scalarText, textOrNull } from './json';

export const answerCheckKey = qaKeys.answerCheck;
export const ANSWER_CHECK_FRESH_MS = 30_000;
export const ANSWER_CHECK_POLL_MS = 3_000;

export type Verdict = 'wrong' | 'check';

export interface FlaggedAnswer {
  id: string;
  question: string;
  /** What forms received. */
  answer: string;
  verdict: Verdict;
  reason: string;
  suggestedAnswer: string;
  platform: string;
  timesUsed: number;
  reviewedAt: string | null;
}

export interface AnswerCheckCounts {
  wrong: number;
  check: number;
  reviewed: number;
  /** Answers not checked yet. */
  pending: number;
  lastReviewedAt: string | null;
}

export interface AnswerCheckStatus {
  running: boolean;
  /** Answers checked so far in the running check. */
  reviewed: number;
  total: number;
  flagged: number;
  error: string | null;
  finishedAt: string | null;
}

export interface AnswerCheck {
  items: FlaggedAnswer[];
  counts: AnswerCheckCounts;
  status: AnswerCheckStatus;
}

function readItem(raw: unknown, index: number): FlaggedAnswer {
  const r = asObject(raw) ?? {};
  return {
    id: scalarText(r.id) || String(index),
    question: scalarText(r.question),
    answer: scalarText(r.answer),
    verdict: r.verdict === 'wrong' ? 'wrong' : 'check',
    reason: scalarText(r.reason),
    suggestedAnswer: scalarText(r.suggested_answer),
    platform: scalarText(r.platform),
    timesUsed: num(r.times_used),
    reviewedAt: textOrNull(r.reviewed_at),
  };
}

/** The answer of GET /api/answer-review as the pages hold it; missing members read as empty. */
export function readAnswerCheck(answer: unknown): AnswerCheck {
  const a = asObject(answer) ?? {};
  const counts = asObject(a.counts) ?? {};
  const status = asObject(a.status) ?? {};
  return {
    items: Array.isArray(a.items) ? a.items.map(readItem) : [],
    counts: {
      wrong: num(counts.wrong),
      check: num(counts.check),
      reviewed: num(counts.reviewed),
      pending: num(counts.pending),
      lastReviewedAt: textOrNull(counts.last_reviewed_at),
    },
    status: {
      running: status.running === true,
      reviewed: num(status.reviewed),
      total: num(status.total),
      flagged: num(status.flagged),
      error: textOrNull(status.error),
      finishedAt: textOrNull(status.finished_at),
    },
  };
}

/** Poll every 3 s while the last answer says a check runs; stop with the first that says it does not. */
export function answerCheckRefetchInterval(data: AnswerCheck | undefined): number | false {
  return data?.status.running ? ANSWER_CHECK_POLL_MS : false;
}

export async function fetchAnswerCheck(signal?: AbortSignal): Promise<AnswerCheck> {
  return readAnswerCheck(await apiClient.get('/api/answer-review', { signal }));
}

export const answerCheckQueryOptions = queryOptions({
  queryKey: answerCheckKey,
  queryFn: ({ signal }) => fetchAnswerCheck(signal),
  staleTime: ANSWER_CHECK_FRESH_MS,
  refetchInterval: (query) => answerCheckRefetchInterval(query.state.data),
});

export function useAnswerCheck() {
  return useQuery(answerCheckQueryOptions);
}
