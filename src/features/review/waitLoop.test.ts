import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '../../shared/api/client';
import { HOLD_LIMIT_MS, waitForReview, waitingSummary, type ReviewSummary } from './review';
import { startReviewWait } from './waitLoop';

const summary = (job_title: string) => ({ job_title, qa_answers: [], custom_fields: [] });
const pending = (job_title: string, silent = false) => ({ pending: true, silent, summary: summary(job_title) });
const idle = { pending: false, silent: false, summary: null };

/** Wait requests the test answers one by one (late answers included: the fake ignores aborts). */
function heldRequests() {
  const requests: { holdMs: number; signal: AbortSignal; answer: (v: unknown) => void; fail: (e: unknown) => void }[] = [];
  const wait = vi.fn(
    (holdMs: number, signal: AbortSignal) =>
      new Promise<unknown>((answer, fail) => {
        requests.push({ holdMs, signal, answer, fail });
      }),
  );
  return { wait, requests, last: () => requests[requests.length - 1] };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the wait loop', () => {
  it('probes, then holds back to back, reporting what waits (silent reviews as nothing)', async () => {
    const { wait, requests, last } = heldRequests();
    const seen: (string | null)[] = [];
    const stop = startReviewWait({ wait, onSummary: (s) => seen.push(s?.job_title ?? null) });

    expect(requests.map((r) => r.holdMs)).toEqual([100]);
    last().answer(idle);
    await flush();
    last().answer(pending('Data engineer'));
    await flush();
    last().answer(pending('Hidden one', true));
    await flush();
    last().answer(pending('Analyst'));
    await flush();
    expect(seen).toEqual([null, 'Data engineer', null, 'Analyst']);
    expect(requests.map((r) => r.holdMs)).toEqual([100, 25000, 25000, 25000, 25000]);
    stop();
  });

  it('a failed probe is ignored; a failed hold waits 2 s before the next', async () => {
    const { wait, requests, last } = heldRequests();
    const stop = startReviewWait({ wait, onSummary: () => {} });
    last().fail(new Error('offline'));
    await flush();
    expect(requests).toHaveLength(2);
    last().fail(new Error('offline'));
    await vi.advanceTimersByTimeAsync(1999);
    expect(requests).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(requests).toHaveLength(3);
    stop();
  });

  it('once stopped, the request under way is abandoned and its answer dropped', async () => {
    const { wait, requests, last } = heldRequests();
    const onSummary = vi.fn();
    const stop = startReviewWait({ wait, onSummary });
    last().answer(idle);
    await flush();
    const held = last();
    stop();
    expect(held.signal.aborted).toBe(true);
    held.answer(pending('Too late'));
    await vi.advanceTimersByTimeAsync(10_000);
    expect(onSummary.mock.calls.map(([s]) => s)).toEqual([null]);
    expect(requests).toHaveLength(2);
  });

  it('stopping during the pause after a failure sends nothing more', async () => {
    const { wait, requests, last } = heldRequests();
    const stop = startReviewWait({ wait, onSummary: () => {} });
    last().answer(idle);
    await flush();
    last().fail(new Error('offline'));
    await flush();
    stop();
    await vi.advanceTimersByTimeAsync(5000);
    expect(requests).toHaveLength(2);
  });
});

describe('the held request', () => {
  it("carries a limit longer than the 25 s it asks the backend to hold it, in the frame's lane", async () => {
    const get = vi.spyOn(apiClient, 'get').mockResolvedValue(idle);
    const { signal } = new AbortController();
    await waitForReview(100, signal);
    await waitForReview(25_000, signal);
    expect(get.mock.calls).toEqual([
      ['/api/review/wait?timeout_ms=100', { signal, lane: 'frame' }],
      ['/api/review/wait?timeout_ms=25000', { signal, lane: 'frame', timeoutMs: HOLD_LIMIT_MS }],
    ]);
    expect(HOLD_LIMIT_MS).toBeGreaterThan(25_000);
    get.mockRestore();
  });
});

describe('the waiting summary', () => {
  it.each<[string, unknown, Partial<ReviewSummary> | null]>([
    ['nothing pending', idle, null],
    ['a silent review', pending('x', true), null],
    ['not an answer', 'oops', null],
    ['pending without a summary', { pending: true }, null],
    [
      'a full summary',
      {
        pending: true,
        summary: {
          job_title: 'Data engineer',
          company: 'Acme',
          platform: 'LinkedIn',
          job_url: 'https://jobs.example/1',
          cover_letter: 'Dear team,\nHello.',
          qa_answers: [{ q: 'Years of Python?', a: '6' }, 'bad'],
          custom_fields: [{ label: 'Pronouns', value: 'she/her' }],
        },
      },
      {
        job_title: 'Data engineer',
        company: 'Acme',
        platform: 'LinkedIn',
        job_url: 'https://jobs.example/1',
        cover_letter: 'Dear team,\nHello.',
        qa_answers: [{ q: 'Years of Python?', a: '6' }],
        custom_fields: [{ label: 'Pronouns', value: 'she/her' }],
      },
    ],
    [
      'a bare summary',
      { pending: true, summary: { job_title: 'Analyst' } },
      { job_title: 'Analyst', company: null, cover_letter: null, qa_answers: [], custom_fields: [] },
    ],
  ])('%s', (_name, state, expected) => {
    const got = waitingSummary(state);
    if (expected === null) expect(got).toBeNull();
    else expect(got).toMatchObject(expected);
  });
});
