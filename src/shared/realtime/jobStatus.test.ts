import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetBackendStateForTests } from '../api/backend';
import { boardKeys, type BoardRecord } from '../domain/boards';
import { dailySeriesQuery } from '../domain/dailySeries';
import { inboxKeys } from '../domain/inboxKeys';
import { jobKeys, toApplicationRecord } from '../domain/jobs';
import { jsonResponse } from '../api/testing';
import { clearToastsForTests, useToastStore } from '../toasts/store';
import { viewOf } from '../query/reads';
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
    qc.setQueryData<BoardRecord[]>(boardKeys.list, [
      { slug: 'dice', name: 'Dice', tier: 'best-effort', status: 'inactive', authenticated: true, dailyLimitReached: false, jobsFound: 0, applicationsSubmitted: 0 },
    ]);
    const diceStatus = () => qc.getQueryData<BoardRecord[]>(boardKeys.list)![0].status;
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
    qc.setQueryData(boardKeys.list, [board('dice'), board('indeed', { errorMessage: 'old' })]);
    handle(status({ indeed: { status: 'starting', jobs_applied: 5, error_message: null }, other: { status: 'running' } }));
    const [dice, indeed] = qc.getQueryData<BoardRecord[]>(boardKeys.list)!;
    expect(dice).toEqual(board('dice'));
    expect(indeed).toMatchObject({ status: 'active', applicationsSubmitted: 5, jobsFound: 10, dailyLimitReached: false, errorMessage: null });
  });

  it('patches a board list kept after a failed re-read and leaves it kept, as of its last read', async () => {
    qc.setQueryData(boardKeys.list, [board('dice')], { updatedAt: 1000 });
    await qc.fetchQuery({ queryKey: boardKeys.list, queryFn: () => Promise.reject(new Error('The store is locked')) }).catch(() => {});
    handle(status({ dice: { status: 'running', jobs_applied: 3 } }));
    const view = viewOf(new QueryObserver<BoardRecord[]>(qc, { queryKey: boardKeys.list, enabled: false }).getCurrentResult());
    expect(view).toMatchObject({ state: 'kept', since: 1000, data: [{ slug: 'dice', status: 'active', applicationsSubmitted: 3 }] });
  });

  it("updates a cached job in place with the list's reader", () => {
    qc.setQueryData(jobKeys.list, [toApplicationRecord({ id: 7, application_status: 'in_progress', applied_date: 'a', date_added: 'a' })]);
    handle({ type: 'job_update', job: { id: 7, application_status: 'failed', error_message: 'CAPTCHA', date_added: 'b' } });
    expect(qc.getQueryData(jobKeys.list)).toEqual([
      toApplicationRecord({ id: 7, application_status: 'failed', error_message: 'CAPTCHA', applied_date: 'a', date_added: 'b' }),
    ]);
  });
});

describe('what a message refreshes', () => {
  // Reads cached under their owners' keys: a message reaches them whatever the keys spell.
  const reads = {
    list: jobKeys.list,
    stats: jobKeys.stats,
    missingInfo: jobKeys.missingInfo,
    daily: dailySeriesQuery({ days: 7, platform: null }).queryKey,
    inboxStatus: inboxKeys.status,
    inboxSettings: inboxKeys.settings,
    boards: boardKeys.list,
  };
  const refreshed = () =>
    Object.entries(reads)
      .filter(([, key]) => qc.getQueryState(key)?.isInvalidated)
      .map(([name]) => name)
      .sort();

  beforeEach(() => {
    for (const key of Object.values(reads)) qc.setQueryData(key, {});
    qc.setQueryData(jobKeys.list, [toApplicationRecord({ id: 7, application_status: 'in_progress' })]);
  });

  it.each([
    ['a run that ends', [status({ dice: { status: 'running' } }), status({ dice: { status: 'completed' } })], ['missingInfo']],
    ['a run that goes on', [status({ dice: { status: 'running' } }), status({ dice: { status: 'paused' } })], []],
    ['changed outcomes', [{ type: 'outcomes_updated' }], ['inboxStatus', 'list', 'missingInfo', 'stats']],
    // Today's tile and bar read the daily series: a job update reads it again with the statistics.
    ['an update of a held job', [{ type: 'job_update', job: { id: 7, application_status: 'failed' } }], ['daily', 'stats']],
    ['an update of a job the list lacks', [{ type: 'job_update', job_id: 8, payload: { status: 'completed' } }], ['daily', 'list', 'stats']],
    ['an update without a job', [{ type: 'job_update', job_id: 7 }], ['daily', 'list', 'stats']],
  ])('%s', async (_label, messages, expected) => {
    for (const m of messages) handle(m);
    await settle();
    expect(refreshed()).toEqual(expected);
  });
});
