import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetBackendStateForTests } from '../api/backend';
import type { BoardRecord } from '../domain/boards';
import { jsonResponse } from '../api/testing';
import { clearToastsForTests, useToastStore } from '../toasts/store';
import { createJobStatusHandler } from './jobStatus';

const toasts = () => useToastStore.getState().toasts.map((t) => ({ type: t.type, message: t.message }));
const settle = () => new Promise((r) => setTimeout(r, 0));

function status(jobs: Record<string, Record<string, unknown>>) {
  return { type: 'status_update', jobs };
}

let qc: QueryClient;
let handle: (m: unknown) => void;
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  resetBackendStateForTests();
  clearToastsForTests();
  qc = new QueryClient();
  handle = createJobStatusHandler(qc);
  fetchMock = vi.fn(async () => jsonResponse(200, { total: 0 }));
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  clearToastsForTests();
  vi.unstubAllGlobals();
});

describe('end-of-run toasts', () => {
  it('announces a finished run once, with the queued count', async () => {
    handle(status({ linkedin: { status: 'running', jobs_found: 3 } }));
    const done = { status: 'completed', jobs_found: 7, jobs_applied: 4, jobs_failed: 1, jobs_skipped: 0 };
    handle(status({ linkedin: done }));
    handle(status({ linkedin: done }));
    await settle();
    expect(toasts()).toEqual([{ type: 'success', message: 'LinkedIn finished — 4 applied, 1 failed, 2 still queued.' }]);
    // No start time: no missing-information lookup.
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('adds the missing-information sentence and turns the toast into a warning', async () => {
    fetchMock.mockImplementation(async () => jsonResponse(200, { total: 3 }));
    handle(status({ linkedin: { status: 'stopping' } }));
    handle(
      status({
        linkedin: { status: 'completed', jobs_found: 7, jobs_applied: 4, jobs_failed: 1, start_time: '2026-12-14T08:00:00' },
      }),
    );
    await vi.waitFor(() => expect(toasts()).toHaveLength(1));
    expect(toasts()[0]).toEqual({
      type: 'warning',
      message:
        "LinkedIn finished — 4 applied, 1 failed, 2 still queued. 3 failed for missing info — see what's missing on the Dashboard.",
    });
    const url = new URL(fetchMock.mock.calls[0][0] as string);
    expect(url.pathname).toBe('/api/jobs/missing-info');
    expect(Object.fromEntries(url.searchParams)).toEqual({ days: '7', platform: 'linkedin', since: '2026-12-14T08:00:00' });
  });

  it.each([
    ['a failed lookup counts as 0', { status: 'completed', jobs_found: 2, jobs_applied: 1, jobs_failed: 1, start_time: 't' }, 'success', 'Indeed finished — 1 applied, 1 failed.'],
    ['a failed run with its error', { status: 'failed', error_message: 'Browser crashed' }, 'error', 'Indeed stopped with an error: Browser crashed.'],
    ['a failed run without an error', { status: 'failed' }, 'error', 'Indeed stopped with an error.'],
    ['missing counts are 0 and queued never goes below 0', { status: 'completed', jobs_applied: 5 }, 'success', 'Indeed finished — 5 applied, 0 failed.'],
  ])('%s', async (_label, end, type, message) => {
    fetchMock.mockImplementation(async () => jsonResponse(404, { detail: 'gone' }));
    handle(status({ indeed: { status: 'running' } }));
    handle(status({ indeed: end }));
    await vi.waitFor(() => expect(toasts()).toEqual([{ type, message }]));
  });

  it.each([
    ['seen for the first time already completed', [{ status: 'completed', jobs_applied: 1 }]],
    ['ending from idle', [{ status: 'idle' }, { status: 'completed' }]],
    ['moving between running states', [{ status: 'running' }, { status: 'paused' }, { status: 'running' }]],
  ])('stays quiet for a board %s', async (_label, steps) => {
    for (const s of steps) handle(status({ dice: s }));
    await settle();
    expect(toasts()).toEqual([]);
  });

  it.each([
    [
      'in separate messages',
      [
        status({ linkedin: { status: 'completed', jobs_found: 2, jobs_applied: 1, jobs_failed: 1, start_time: 't0' } }),
        status({ indeed: { status: 'failed' } }),
      ],
    ],
    [
      'in one message',
      [
        status({
          linkedin: { status: 'completed', jobs_found: 2, jobs_applied: 1, jobs_failed: 1, start_time: 't0' },
          indeed: { status: 'failed' },
        }),
      ],
    ],
  ])('announces runs that end %s in arrival order, even when the first waits for its lookup', async (_label, ends) => {
    let answer!: (r: Response) => void;
    fetchMock.mockImplementation(() => new Promise<Response>((resolve) => (answer = resolve)));
    handle(status({ linkedin: { status: 'running' }, indeed: { status: 'running' } }));
    for (const end of ends) handle(end);
    await vi.waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    answer(jsonResponse(200, { total: 1 }));
    await vi.waitFor(() => expect(toasts()).toHaveLength(2));
    expect(toasts()).toEqual([
      {
        type: 'warning',
        message: "LinkedIn finished — 1 applied, 1 failed. 1 failed for missing info — see what's missing on the Dashboard.",
      },
      { type: 'error', message: 'Indeed stopped with an error.' },
    ]);
  });

  it('patches the board list in arrival order behind a message that waits', async () => {
    let answer!: (r: Response) => void;
    fetchMock.mockImplementation(() => new Promise<Response>((resolve) => (answer = resolve)));
    qc.setQueryData<BoardRecord[]>(['platforms', 'list'], [
      { slug: 'dice', name: 'Dice', tier: 'best-effort', status: 'inactive', authenticated: true, dailyLimitReached: false, jobsFound: 0, applicationsSubmitted: 0 },
    ]);
    const diceStatus = () => qc.getQueryData<BoardRecord[]>(['platforms', 'list'])![0].status;
    handle(status({ dice: { status: 'running' } }));
    handle(status({ dice: { status: 'completed', jobs_found: 1, jobs_failed: 1, start_time: 't0' } }));
    handle(status({ dice: { status: 'starting' } }));
    await vi.waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    expect(diceStatus()).toBe('active');
    answer(jsonResponse(200, { total: 0 }));
    await vi.waitFor(() => expect(toasts()).toHaveLength(1));
    await settle();
    expect(diceStatus()).toBe('active');
  });

  it('uses the slug of a board it does not know', async () => {
    handle(status({ monster: { status: 'running' } }));
    handle(status({ monster: { status: 'failed' } }));
    await settle();
    expect(toasts()[0].message).toBe('Monster stopped with an error.');
  });
});

describe('cache updates', () => {
  const board = (slug: string, extra: Partial<BoardRecord> = {}): BoardRecord => ({
    slug,
    name: slug,
    tier: null,
    status: 'inactive',
    authenticated: true,
    dailyLimitReached: false,
    jobsFound: 10,
    applicationsSubmitted: 2,
    ...extra,
  });

  it('patches the cached board list and keeps counts the message leaves out', () => {
    qc.setQueryData(['platforms', 'list'], [board('dice'), board('indeed', { errorMessage: 'old' })]);
    handle(status({ indeed: { status: 'starting', jobs_applied: 5, error_message: null }, other: { status: 'running' } }));
    const [dice, indeed] = qc.getQueryData<BoardRecord[]>(['platforms', 'list'])!;
    expect(dice).toEqual(board('dice'));
    expect(indeed).toMatchObject({ status: 'active', applicationsSubmitted: 5, jobsFound: 10, dailyLimitReached: false, errorMessage: null });
  });

  it('updates a cached job in place, or refreshes the list when it is not held', async () => {
    qc.setQueryData(['jobs', 'list'], [{ id: '7', status: 'in_progress', appliedDate: 'a', lastUpdated: 'a' }]);
    const stats = vi.spyOn(qc, 'invalidateQueries');
    handle({ type: 'job_update', job: { id: 7, application_status: 'failed', error_message: 'CAPTCHA', date_added: 'b' } });
    expect(qc.getQueryData(['jobs', 'list'])).toEqual([
      { id: '7', status: 'failed', errorMessage: 'CAPTCHA', appliedDate: 'a', lastUpdated: 'b' },
    ]);
    // Today's tile and bar read the daily series: it is read again with the statistics.
    expect(stats.mock.calls.map((c) => c[0]?.queryKey)).toEqual([['jobs', 'stats'], ['analytics', '/api/analytics/daily']]);

    stats.mockClear();
    handle({ type: 'job_update', job_id: 8, payload: { status: 'completed' } });
    expect(stats.mock.calls.map((c) => c[0]?.queryKey)).toEqual([['jobs', 'list'], ['jobs', 'stats'], ['analytics', '/api/analytics/daily']]);

    stats.mockClear();
    handle({ type: 'outcomes_updated' });
    expect(stats.mock.calls.map((c) => c[0]?.queryKey)).toEqual([['jobs'], ['settings', 'inbox', 'status']]);
  });
});
