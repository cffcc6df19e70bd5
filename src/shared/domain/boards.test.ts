import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetBackendStateForTests } from '../api/backend';
import { jsonResponse } from '../api/testing';
import { useConfirmStore } from '../confirm/store';
import {
  acknowledgeRisk,
  boardInfo,
  deriveCard,
  fetchBoardList,
  jobTitlesMissingFrom,
  mapBoardStatus,
  runBoardAction,
  sessionExpiredFrom,
  startBlock,
  stopConfirmation,
  toBoardRecords,
  toLimits,
  type BoardRecord,
} from './boards';
import { readiness } from '../test/boards';

const record = (over: Partial<BoardRecord> = {}): BoardRecord => ({
  slug: 'dice',
  name: 'Dice',
  tier: 'best-effort',
  status: 'inactive',
  authenticated: true,
  dailyLimitReached: false,
  ...over,
});

let fetchMock: ReturnType<typeof vi.fn>;
const calls = () =>
  fetchMock.mock.calls.map(([url, init]) => `${(init as RequestInit).method} ${new URL(url as string).pathname}`);

beforeEach(() => {
  resetBackendStateForTests();
  fetchMock = vi.fn(async () => jsonResponse(200, {}));
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  useConfirmStore.setState({ request: null });
  vi.unstubAllGlobals();
});

describe('board table lookup', () => {
  it.each([
    ['linkedin', 'LinkedIn', 'best-effort', 'Li'],
    ['LinkedIn', 'LinkedIn', 'best-effort', 'Li'],
    ['ZIPRECRUITER', 'ZipRecruiter', 'best-effort', 'Zr'],
    ['indeed', 'Indeed', 'experimental', 'in'],
    ['monster', 'Monster', null, 'Mo'],
    ['', 'Platform', null, 'Pl'],
  ])('%j is %s', (slug, name, tier, initials) => {
    expect(boardInfo(slug)).toMatchObject({ name, tier, initials });
  });

  it('gives unknown boards the neutral mark', () => {
    expect(boardInfo('monster').colour).toBe('var(--board-other)');
  });
});

describe('board list', () => {
  it.each([
    ['running', 'active'], ['starting', 'active'], ['paused', 'paused'], ['pausing', 'pausing'],
    ['stopping', 'stopping'], ['failed', 'error'], ['error', 'error'], ['completed', 'inactive'],
    ['idle', 'inactive'], [undefined, 'inactive'], [42, 'inactive'],
  ])('maps the backend status %s to %s', (from, to) => {
    expect(mapBoardStatus(from)).toBe(to);
  });

  it('reads one record per board in table order, signed in by cookies first', () => {
    const boards = toBoardRecords({
      linkedin: { status: 'running', cookies_available: false, authenticated: true, jobs_applied: 3, start_time: 't' },
      dice: { status: 'paused', authenticated: true, daily_limit_reached: true, stop_verified: false },
      monster: { status: 'running' },
    });
    expect(boards.map((b) => b.slug)).toEqual([
      'indeed', 'dice', 'linkedin', 'glassdoor', 'ziprecruiter', 'wellfound', 'careerbuilder',
    ]);
    expect(boards[1]).toMatchObject({ status: 'paused', authenticated: true, dailyLimitReached: true, stopVerified: false });
    expect(boards[2]).toMatchObject({ status: 'active', authenticated: false, applicationsSubmitted: 3, lastRun: 't' });
    expect(boards[0]).toMatchObject({ status: 'inactive', authenticated: false, applicationsSubmitted: null });
  });

  it('fails with the answer\'s text when the status read fails, rather than showing every board signed out', async () => {
    fetchMock.mockImplementation(async () => jsonResponse(401, { detail: 'no key' }));
    await expect(fetchBoardList()).rejects.toThrow('no key');
  });
});

describe('card state', () => {
  const limits = (effective: number | null, applied_today = 0) => toLimits({ effective, applied_today });

  it.each([
    // label, record, readiness, limits, state, status line, bar
    ['error wins over everything else', record({ status: 'error', authenticated: false }), readiness(), null, 'error', 'Error', 0],
    ['running', record({ status: 'active', applicationsSubmitted: 0 }), readiness(), limits(20), 'running', 'Running · 0 of 20 today', 0],
    ['running without a cap', record({ status: 'active', applicationsSubmitted: 3 }), readiness(), null, 'running', 'Running · 3 today', 0],
    ['stopping', record({ status: 'stopping' }), readiness(), null, 'stopping', 'Stopping…', 0],
    ['pausing', record({ status: 'pausing' }), readiness(), null, 'pausing', 'Pausing…', 0],
    ['paused with a count', record({ status: 'paused', applicationsSubmitted: 5 }), readiness(), limits(20), 'paused', 'Paused · 5 of 20 today', 25],
    ['ready', record(), readiness(), limits(20), 'ready', 'Ready', 0],
    ['setup while the profile is blocked', record(), readiness({ profileBlocked: true }), null, 'setup', 'Finish setup', 0],
    ['setup without job titles', record(), readiness({ jobTitlesMissing: new Set(['dice']) }), null, 'setup', 'Finish setup', 0],
    ['sign-in when not authenticated', record({ authenticated: false }), readiness({ profileBlocked: true }), null, 'sign-in', 'Needs sign-in', 0],
    ['signed out overrides ready', record(), readiness({ sessionExpired: new Set(['dice']) }), null, 'sign-in', 'Signed out', 0],
    ['signed out overrides error', record({ status: 'error' }), readiness({ sessionExpired: new Set(['dice']) }), null, 'sign-in', 'Signed out', 0],
    ['an expired session leaves a running board running', record({ status: 'active' }), readiness({ sessionExpired: new Set(['dice']) }), null, 'running', 'Running · 0 today', 0],
    ['today is the larger count', record({ applicationsSubmitted: 2 }), readiness(), limits(40, 10), 'ready', 'Ready · 10 of 40 today', 25],
    ['the bar stops at 100', record({ status: 'active', applicationsSubmitted: 50 }), readiness(), limits(40), 'running', 'Running · 50 of 40 today', 100],
  ] as const)('%s', (_label, board, r, lim, state, statusLine, bar) => {
    const card = deriveCard(board, { readiness: r, limits: lim });
    expect([card.state, card.statusLine, card.barPercent]).toEqual([state, statusLine, bar]);
  });

  it.each([
    ['ready at the cap', record({ applicationsSubmitted: 15 }), limits(15), true, 'Cap reached · 15 of 15 · resets at midnight', 100],
    ['paused at the cap', record({ status: 'paused' }), limits(15, 15), true, 'Cap reached · 15 of 15 · resets at midnight', 100],
    ['error with the backend flag', record({ status: 'error', dailyLimitReached: true }), limits(15, 3), true, 'Cap reached · 15 of 15 · resets at midnight', 100],
    // A run ended at its cap: the flag comes with the run's own count, before the limits record is read again.
    ['a run that ended at the cap', record({ applicationsSubmitted: 13, dailyLimitReached: true }), limits(15, 2), true, 'Cap reached · 15 of 15 · resets at midnight', 100],
    ['the flag alone when the limits failed', record({ dailyLimitReached: true }), null, true, 'Cap reached · resets at midnight', 0],
    ['running at the cap keeps running', record({ status: 'active', applicationsSubmitted: 15 }), limits(15), false, 'Running · 15 of 15 today', 100],
    ['setup at the cap stays setup', record({ dailyLimitReached: true }), limits(15, 15), false, 'Finish setup · 15 of 15 today', 100],
    ['a cap of 0 is no cap', record({ applicationsSubmitted: 1 }), limits(0), false, 'Ready · 1 today', 0],
  ] as const)('cap: %s', (label, board, lim, reached, statusLine, bar) => {
    const r = label.startsWith('setup') ? readiness({ profileBlocked: true }) : readiness();
    const card = deriveCard(board, { readiness: r, limits: lim });
    expect([card.capReached, card.statusLine, card.barPercent]).toEqual([reached, statusLine, bar]);
  });

  it.each([
    ['ready', record(), readiness(), 'Signed in', 'Signed in. Worth a look at your job titles before the first run.'],
    ['ready without titles', record(), readiness({ jobTitlesMissing: new Set(['dice']) }), 'Finish setup', 'Add a job title so this platform has something to search for.'],
    ['setup', record(), readiness({ profileBlocked: true }), 'Finish setup', 'Add your job title, résumé and eligibility answers before this can run.'],
  ] as const)('configure emphasis on a %s card', (_label, board, r, label, hint) => {
    const card = deriveCard(board, { readiness: r, emphasis: true });
    expect([card.emphasised, card.label, card.hint]).toEqual([true, label, hint]);
  });

  it('gives no emphasis to an expired session', () => {
    const card = deriveCard(record(), { readiness: readiness({ sessionExpired: new Set(['dice']) }), emphasis: true });
    expect([card.emphasised, card.label]).toEqual([false, 'Signed out']);
  });
});

describe('readiness answers', () => {
  it.each([
    [{ ready: { dice: false, indeed: true, linkedin: null } }, ['dice']],
    [{ ready: 'nope' }, []],
    [null, []],
  ])('job titles missing from %j', (answer, slugs) => {
    expect([...jobTitlesMissingFrom(answer)]).toEqual(slugs);
  });

  it.each([
    [{ platforms: ['dice', 7, 'indeed'] }, ['dice', 'indeed']],
    [{ platforms: 'dice' }, []],
    [undefined, []],
  ])('expired sessions from %j', (answer, slugs) => {
    expect([...sessionExpiredFrom(answer)]).toEqual(slugs);
  });
});

describe('start gates', () => {
  it.each([
    [
      'a blocked profile first',
      readiness({
        profileBlocked: true,
        blockingLabels: ['Résumé', 'Work history'],
        blockingSections: [{ key: 'resume', label: 'Résumé', tab: 'resume' }],
        jobTitlesMissing: new Set(['dice']),
      }),
      { message: 'Finish your profile first — missing: Résumé, Work history', to: '/background?tab=resume' },
    ],
    [
      'a blocked profile without labels',
      readiness({ profileBlocked: true }),
      { message: 'Finish your profile first — missing: a few details', to: '/background' },
    ],
    [
      'then missing job titles',
      readiness({ jobTitlesMissing: new Set(['dice']) }),
      { message: 'Dice has no job title to search for yet — add one to start.', to: '/platforms/dice/config' },
    ],
    ['nothing in the way', readiness({ jobTitlesMissing: new Set(['indeed']) }), null],
  ])('%s', (_label, r, expected) => {
    expect(startBlock('dice', r)).toEqual(expected);
  });
});

describe('run actions', () => {
  it.each([
    ['start', 'POST /api/jobs/linkedin'],
    ['pause', 'POST /api/jobs/linkedin/pause'],
    ['resume', 'POST /api/jobs/linkedin/resume'],
    ['stop', 'POST /api/jobs/linkedin/stop'],
  ] as const)('%s sends %s and refreshes every platforms query', async (action, call) => {
    const qc = new QueryClient();
    qc.setQueryData(['platforms', 'list'], []);
    qc.setQueryData(['platforms', 'linkedin', 'limits'], {});
    qc.setQueryData(['jobs', 'stats'], {});
    await runBoardAction(qc, 'linkedin', action);
    expect(calls()).toEqual([call]);
    expect(JSON.parse((fetchMock.mock.calls[0][1] as RequestInit).body as string)).toEqual({});
    expect(qc.getQueryState(['platforms', 'list'])?.isInvalidated).toBe(true);
    expect(qc.getQueryState(['platforms', 'linkedin', 'limits'])?.isInvalidated).toBe(true);
    expect(qc.getQueryState(['jobs', 'stats'])?.isInvalidated).toBe(false);
  });

  it.each([
    ['start', { detail: 'Too many concurrent platforms' }, 'Too many concurrent platforms'],
    ['start', {}, 'HTTP 409: Conflict'],
    ['resume', { detail: 'Dice is not paused' }, 'Dice is not paused'],
  ] as const)('a failed %s carries the backend text: %j', async (action, body, text) => {
    fetchMock.mockImplementation(async () => jsonResponse(409, body, 'Conflict'));
    const qc = new QueryClient();
    qc.setQueryData(['platforms', 'list'], []);
    await expect(runBoardAction(qc, 'dice', action)).rejects.toThrow(text);
    expect(qc.getQueryState(['platforms', 'list'])?.isInvalidated).toBe(false);
  });

  it('a failed start without any text says "Failed to start platform"', async () => {
    vi.useFakeTimers();
    fetchMock.mockImplementation(async () => {
      throw new TypeError('');
    });
    const failed = runBoardAction(new QueryClient(), 'dice', 'start').catch((e: Error) => e.message);
    await vi.runAllTimersAsync();
    vi.useRealTimers();
    expect(await failed).toBe('Failed to start platform');
  });
});

describe('stop confirmation', () => {
  it.each([
    ['active', 'Stop Dice?', 'Dice is running. Stopping ends the current session — any in-progress application is abandoned.', 'Stop', 'Keep running'],
    ['paused', 'Stop Dice?', 'Dice is paused. Stopping ends the current session — any in-progress application is abandoned.', 'Stop', 'Keep paused'],
    ['pausing', 'Stop Dice?', 'Dice is pausing. Stopping ends the current session — any in-progress application is abandoned.', 'Stop', 'Keep running'],
    ['stopping', 'Force stop Dice?', 'Dice is still stopping. Forcing it closes the browser now — any in-progress application is abandoned.', 'Force stop', 'Keep waiting'],
  ] as const)('names the real state: %s', (status, title, message, confirmLabel, cancelLabel) => {
    expect(stopConfirmation('Dice', status)).toEqual({ title, message, confirmLabel, cancelLabel, isDangerous: true });
  });
});

describe('first-start risk acknowledgement', () => {
  const answerDialog = async (ok: boolean) => {
    await vi.waitFor(() => expect(useConfirmStore.getState().request).not.toBeNull());
    const req = useConfirmStore.getState().request!;
    useConfirmStore.getState().answer(ok);
    return req;
  };

  it('asks once, with the cap, the tip and only paces that exist, then records the answer', async () => {
    fetchMock.mockImplementation(async (url: string) =>
      url.endsWith('/limits')
        ? jsonResponse(200, { effective: 12, default: 12, risk_warning_acknowledged: false, risk_tip: 'Apply in office hours.' })
        : jsonResponse(200, {}),
    );
    const going = acknowledgeRisk('linkedin', 'LinkedIn');
    const req = await answerDialog(true);
    expect(await going).toBe(true);
    expect(req).toMatchObject({ title: 'Before you enable LinkedIn', confirmLabel: 'Enable LinkedIn', cancelLabel: 'Cancel' });
    expect(req.message).toContain('conservative starting cap of 12 applications per day');
    expect(req.message).toContain(
      "Tips that help you stay under the radar:\n• Don't run multiple platforms at the exact same time\n• Keep speed setting on Slow or Medium for the first week\n• Apply in office hours.",
    );
    expect(req.message).not.toContain('Normal');
    expect(req.message.split('\n\n')).toHaveLength(6);
    expect(calls()).toEqual(['GET /api/platforms/linkedin/limits', 'POST /api/platforms/linkedin/risk-acknowledged']);
  });

  it('declined: no start and nothing posted', async () => {
    fetchMock.mockImplementation(async () => jsonResponse(200, { effective: 12, risk_warning_acknowledged: false }));
    const going = acknowledgeRisk('dice', 'Dice');
    await answerDialog(false);
    expect(await going).toBe(false);
    expect(calls()).toEqual(['GET /api/platforms/dice/limits']);
  });

  it.each([
    ['already acknowledged', async () => jsonResponse(200, { risk_warning_acknowledged: true })],
    ['the limits call failed', async () => jsonResponse(404, { detail: 'nope' })],
  ])('goes ahead without asking when %s', async (_label, answer) => {
    fetchMock.mockImplementation(answer);
    expect(await acknowledgeRisk('dice', 'Dice')).toBe(true);
    expect(useConfirmStore.getState().request).toBeNull();
  });

  it('goes ahead when recording the answer fails', async () => {
    fetchMock.mockImplementation(async (url: string) =>
      url.endsWith('/limits') ? jsonResponse(200, { effective: 5 }) : jsonResponse(422, { detail: 'bad' }),
    );
    const going = acknowledgeRisk('dice', 'Dice');
    await answerDialog(true);
    expect(await going).toBe(true);
  });
});
