import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '../api/client';
import { createQueryClient } from '../query/client';
import { answerCheckRefetchInterval, readAnswerCheck, useAnswerCheck } from './answerCheck';

describe('reading the answer check', () => {
  it('fills every missing member with its empty value', () => {
    expect(readAnswerCheck({ items: [{ id: 7 }] })).toEqual({
      items: [
        {
          id: '7',
          question: '',
          answer: '',
          verdict: 'check',
          reason: '',
          suggestedAnswer: '',
          platform: '',
          timesUsed: 0,
          reviewedAt: null,
        },
      ],
      counts: { wrong: 0, check: 0, reviewed: 0, pending: 0, lastReviewedAt: null },
      status: { running: false, reviewed: 0, total: 0, flagged: 0, error: null, finishedAt: null },
    });
  });

  it.each([
    ['wrong', 'wrong'],
    ['check', 'check'],
    ['unsure', 'check'],
    [undefined, 'check'],
  ])('verdict %s reads as %s', (verdict, expected) => {
    expect(readAnswerCheck({ items: [{ id: 'a', verdict }] }).items[0].verdict).toBe(expected);
  });

  it('reads the stored members', () => {
    const check = readAnswerCheck({
      items: [{ id: 'a', question: 'Q', answer: 'A', suggested_answer: 'S', times_used: 3, reviewed_at: '2026-01-02' }],
      counts: { wrong: 1, check: 2, reviewed: 9, pending: 4, last_reviewed_at: '2026-01-02T10:00:00Z' },
      status: { running: true, reviewed: 3, total: 12, flagged: 1, error: 'boom', finished_at: null },
    });
    expect(check.items[0]).toMatchObject({ suggestedAnswer: 'S', timesUsed: 3, reviewedAt: '2026-01-02' });
    expect(check.counts).toEqual({ wrong: 1, check: 2, reviewed: 9, pending: 4, lastReviewedAt: '2026-01-02T10:00:00Z' });
    expect(check.status).toMatchObject({ running: true, reviewed: 3, total: 12, error: 'boom' });
  });
});

describe('refetch rule', () => {
  it.each([
    ['no answer yet', undefined, false],
    ['a check runs', readAnswerCheck({ status: { running: true } }), 3000],
    ['no check runs', readAnswerCheck({ status: { running: false } }), false],
    ['running is not exactly true', readAnswerCheck({ status: { running: 'yes' } }), false],
  ])('%s', (_name, data, interval) => {
    expect(answerCheckRefetchInterval(data)).toBe(interval);
  });
});

describe('the shared query', () => {
  afterEach(() => vi.useRealTimers());

  it('asks again every 3 s while a check runs and stops with the first answer that says it ended', async () => {
    vi.useFakeTimers();
    const answers = [true, true, false].map((running) => ({ status: { running } }));
    let calls = 0;
    const get = vi.spyOn(apiClient, 'get').mockImplementation(async () => answers[Math.min(calls++, 2)]);
    const client = createQueryClient();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const { result } = renderHook(() => useAnswerCheck(), { wrapper });
    // Answers reach the hook a tick after they arrive.
    const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
    await advance(10);
    expect(result.current.data?.status.running).toBe(true);
    expect(get).toHaveBeenCalledTimes(1);

    await advance(2_900);
    expect(get).toHaveBeenCalledTimes(1);
    await advance(100);
    expect(get).toHaveBeenCalledTimes(2);
    await advance(3_000);
    expect(get).toHaveBeenCalledTimes(3);
    expect(result.current.data?.status.running).toBe(false);

    await advance(30_000);
    expect(get).toHaveBeenCalledTimes(3);
    expect(get.mock.calls.every(([path]) => path === '/api/answer-review')).toBe(true);
  });
});
