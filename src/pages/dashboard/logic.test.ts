import { describe, expect, it } from 'vitest';
import type { BoardRecord } from '../../shared/domain/boards';
import type { ApplicationRecord, JobStats } from '../../shared/domain/jobs';
import type { CompletenessReport } from '../../shared/domain/profile';
import { boardRecord as board, readiness } from '../../shared/test/boards';
import { useFixedZone } from '../../shared/test/fixedZone';
import {
  boardCounts,
  collapsedLine,
  engineText,
  fourteenDays,
  greeting,
  greetingName,
  latestActivity,
  platformsMeta,
  relativeTime,
  riskLevel,
  setupStepsDone,
  showSetupCard,
  subLine,
  successRate,
  tiles,
  todayCount,
} from './logic';

// Across a daylight-saving change, so local days are not all 24 hours long.
useFixedZone('America/New_York');

const stats = (over: Partial<JobStats> = {}): JobStats => ({ total: 0, completed: 0, inProgress: 0, failed: 0, ...over });

describe('today and the 14 bars', () => {
  // Sunday 8 November 2026, a week after the clocks went back.
  const now = new Date(2026, 10, 8, 9, 30);

  it('takes the 14 local dates up to today, 0 where missing, and raises today to Today', () => {
    const series = [
      { date: '2026-10-25', applied: 4 }, // 14 days ago: not shown
      { date: '2026-10-26', applied: 3 },
      { date: '2026-11-01', applied: 9 }, // the day the clocks changed
      { date: '2026-11-08', applied: 1 },
    ];
    const bars = fourteenDays(series, 5, now);
    expect(bars.map((b) => b.value)).toEqual([3, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 5]);
    expect(bars[0].date).toBe('2026-10-26');
    expect(bars[13]).toMatchObject({ date: '2026-11-08', isToday: true });
    // Letters under today and every second day before it.
    expect(bars.map((b) => b.letter ?? '·').join('')).toBe('·T·T·S·M·W·F·S');
  });

  it.each([
    ['nothing running: the series value', [board('dice', { applicationsSubmitted: 7 })], 3],
    ['running: at least the running session', [board('dice', { status: 'active', applicationsSubmitted: 2 }), board('indeed', { applicationsSubmitted: 4 })], 6],
    ['running below the series', [board('dice', { status: 'active', applicationsSubmitted: 1 })], 3],
  ])('Today, %s', (_label, boards, expected) => {
    expect(todayCount([{ date: '2026-11-08', applied: 3 }], boards, now)).toBe(expected);
  });

  it('with an empty series, the running session alone draws today', () => {
    const today = todayCount([], [board('dice', { status: 'active', applicationsSubmitted: 2 })], now);
    expect(today).toBe(2);
    expect(fourteenDays([], today, now).at(-1)?.value).toBe(2);
  });
});

describe('tones, risk and the engine', () => {
  it.each([
    [stats(), 0, 'neutral'],
    [stats({ total: 10, completed: 7 }), 70, 'sage'],
    [stats({ total: 1000, completed: 695 }), 70, 'sage'],
    [stats({ total: 100, completed: 69 }), 69, 'amber'],
    [stats({ total: 5, completed: 2 }), 40, 'amber'],
    [stats({ total: 100, completed: 39 }), 39, 'clay'],
  ])('success rate of %j', (s, rate, tone) => {
    expect(successRate(s)).toEqual({ rate, tone });
  });

  it.each([
    [90, 3, 'Risk · Low'],
    [91, 0, 'Risk · Moderate'],
    [0, 4, 'Risk · Moderate'],
  ])('Today %i with %i running: %s', (today, running, text) => {
    expect(riskLevel(today, running)).toBe(text);
  });

  it.each([
    [[board('a', { status: 'active' }), board('b', { status: 'paused' })], 'Engine running · 1 of 2 platforms'],
    [[board('a', { status: 'paused' }), board('b')], 'Engine paused'],
    [[board('a', { status: 'pausing' })], 'Engine idle'],
  ])('engine %#', (boards, text) => {
    expect(engineText(boardCounts(boards, readiness())).text).toBe(text);
  });

  it.each([
    [[board('a', { status: 'active' })], '1 running'],
    [
      [board('a', { status: 'error' }), board('b', { status: 'error' }), board('c', { status: 'paused' }), board('d', { authenticated: false })],
      '0 running · 2 errors · 1 paused · 1 needs sign-in',
    ],
    [[board('a', { status: 'error', authenticated: false }), board('b', { authenticated: false }), board('c', { authenticated: false })], '0 running · 1 error · 2 need sign-in'],
  ])('platforms meta %#', (boards, text) => {
    expect(platformsMeta(boardCounts(boards, readiness()))).toBe(text);
  });

  it('counts a board whose session expired as needing sign-in, as its card does, and not as signed in', () => {
    const r = readiness({ sessionExpired: new Set(['a', 'c']) });
    const boards = [board('a'), board('b', { authenticated: false }), board('c', { status: 'error' }), board('d', { status: 'active' })];
    expect(platformsMeta(boardCounts(boards, r))).toBe('1 running · 3 need sign-in');
    expect(subLine(boardCounts([board('a')], r), 0, false)).toBe('Sign in to a platform to send the bot on its first run.');
  });
});

describe('greeting and sub-line', () => {
  it.each([
    [new Date(2026, 4, 9, 11, 59), { preferred_name: '  Sam  Lee ', first_name: 'Samuel' }, 'Good morning, Sam.'],
    [new Date(2026, 4, 9, 12, 0), { preferred_name: ' ', first_name: ' Ada', last_name: 'Lovelace' }, 'Good afternoon, Ada.'],
    [new Date(2026, 4, 9, 17, 59), { last_name: 'Lovelace' }, 'Good afternoon, Lovelace.'],
    [new Date(2026, 4, 9, 18, 0), { preferred_name: '', first_name: '  ', last_name: '' }, 'Good evening, there.'],
    [new Date(2026, 4, 9, 0, 5), null, 'Good morning, there.'],
  ])('%s', (now, profile, text) => {
    expect(`${greeting(now)}, ${greetingName(profile)}.`).toBe(text);
  });

  it.each([
    [[board('a', { status: 'active' })], 1, false, '1 platform working quietly — 1 application in today.'],
    [[board('a', { status: 'active' }), board('b', { status: 'active' })], 0, false, '2 platforms working quietly — 0 applications in today.'],
    [[board('a')], 3, true, 'Paused for now — 3 applications in today.'],
    [[board('a')], 0, true, 'A few steps left before your first run.'],
    [[board('a')], 0, false, "Everything's ready for your first run."],
    [[board('a', { authenticated: false })], 0, false, 'Sign in to a platform to send the bot on its first run.'],
  ])('sub-line %#', (boards, today, blocked, text) => {
    expect(subLine(boardCounts(boards, readiness()), today, blocked)).toBe(text);
  });
});

describe('tiles', () => {
  const counts = (boards: BoardRecord[]) => boardCounts(boards, readiness());
  it.each([
    ['nothing yet', stats(), 0, 0, null, ['queue empty', 'No jobs waiting in the queue', 'first run pending', 'no attempts yet']],
    [
      'a running board',
      stats({ total: 12345, completed: 9000, inProgress: 1 }),
      4,
      6,
      'LinkedIn',
      ['next up · LinkedIn', '1 job found and waiting — the bot applies to these on the next run', '-2 vs yesterday', 'of 12,345 jobs seen'],
    ],
    [
      'idle with a queue',
      stats({ total: 3, completed: 1, inProgress: 5 }),
      2,
      2,
      null,
      ['applied on next run', '5 jobs found and waiting — the bot applies to these on the next run', '+0 vs yesterday', 'of 3 jobs seen'],
    ],
  ] as const)('%s', (_label, s, today, yesterday, firstRunning, [queue, queueTitle, applied, success]) => {
    const t = tiles(counts([board('a'), board('b')]), s, today, yesterday, firstRunning);
    expect([t.queue.caption, t.queue.title, t.appliedToday.caption, t.success.caption]).toEqual([queue, queueTitle, applied, success]);
    expect(t.running.caption).toBe('of 2 active platforms');
  });
});

describe('set-up card', () => {
  const report = (ready: boolean, complete: string[]): CompletenessReport => ({
    ready,
    blocking: [],
    blockingLabels: [],
    warnings: [],
    percent: 0,
    sections: Object.fromEntries(complete.map((k) => [k, { status: 'complete' }])),
  });
  const profileDone = ['personal', 'resume', 'work_history', 'profession'];

  it.each([
    ['nothing done', report(false, []), [board('a', { authenticated: false })], 0, 0],
    ['profile sections only', report(false, profileDone), [board('a', { authenticated: false })], 0, 1],
    ['one profile section missing', report(false, ['personal', 'resume', 'work_history']), [board('a')], 0, 1],
    ['everything', report(true, [...profileDone, 'sensitive']), [board('a')], 5, 4],
    ['a running board counts twice', null, [board('a', { status: 'active', authenticated: false })], 0, 2],
    ['a board whose session expired is not signed in', report(false, profileDone), [board('a')], 0, 1, ['a']],
  ])('steps done: %s', (_label, r, boards, total, done, expired: string[] = []) => {
    expect(setupStepsDone(r, boards, total, new Set(expired))).toBe(done);
  });

  it.each([
    ['while the report loads', undefined, 0, false, false, false],
    ['failed report, not dismissed', null, 1, true, false, true],
    ['ready and all done', report(true, []), 4, false, false, false],
    ['ready with steps left', report(true, []), 3, false, false, true],
    ['dismissed', report(true, []), 3, false, true, false],
    ['dismissed but blocked', report(false, []), 2, true, true, true],
  ])('shown %s', (_label, r, done, blocked, dismissed, shown) => {
    expect(showSetupCard(r, done, blocked, dismissed)).toBe(shown);
  });
});

describe('latest activity', () => {
  const now = new Date(2026, 4, 9, 12, 0, 0);

  it.each([
    [null, '—'],
    [new Date(now.getTime() + 5000), '0s ago'],
    [new Date(now.getTime() - 59_999), '59s ago'],
    [new Date(now.getTime() - 60_000), '1m ago'],
    [new Date(now.getTime() - 3_599_000), '59m ago'],
    [new Date(now.getTime() - 3_600_000), '1h ago'],
    [new Date(now.getTime() - 86_399_000), '23h ago'],
    [new Date(now.getTime() - 2 * 86_400_000), '2d ago'],
  ])('%s reads %s', (time, text) => {
    expect(relativeTime(time, now)).toBe(text);
  });

  const job = (id: number, over: Partial<ApplicationRecord> = {}): ApplicationRecord => ({
    id: String(id), title: `Role ${id}`, company: `Co ${id}`, location: '', platform: 'dice', url: '',
    status: 'completed', appliedDate: '', lastUpdated: '', errorMessage: null, outcome: null, ...over,
  });
  const at = (minutesAgo: number) => new Date(now.getTime() - minutesAgo * 60_000).toISOString();

  it('keeps the 8 newest by last update, else applied date, unreadable times last', () => {
    const jobs = [
      job(1, { lastUpdated: 'garbage' }),
      ...Array.from({ length: 9 }, (_, i) => job(10 + i, { lastUpdated: at(i * 10) })),
      job(2, { appliedDate: at(5) }),
    ];
    expect(latestActivity(jobs).map((r) => r.id)).toEqual(['10', '2', '11', '12', '13', '14', '15', '16']);
    expect(latestActivity([job(1, { lastUpdated: 'garbage' }), job(3, { lastUpdated: at(1) })]).map((r) => [r.id, r.time === null])).toEqual([
      ['3', false],
      ['1', true],
    ]);
  });

  it('orders times written in different forms by the moment they name', () => {
    const jobs = [
      job(1, { lastUpdated: '2026-05-09 11:00:00' }),
      job(2, { lastUpdated: '2026-05-09T11:30:00' }),
      job(3, { lastUpdated: '2026-05-09T15:45:00Z' }), // 11:45 in New York
      job(4, { lastUpdated: '2026-05-09' }),
      job(5, { lastUpdated: '2026-05-09T10:59:59.5' }),
      job(6, { lastUpdated: 'yesterday' }),
    ];
    expect(latestActivity(jobs).map((r) => r.id)).toEqual(['3', '2', '1', '5', '4', '6']);
  });

  it.each([
    [{ status: 'completed', company: '  Acme ', title: 'Engineer' }, { verb: 'Applied', company: 'Acme', title: 'Engineer' }],
    [{ status: 'failed', company: ' ', title: '' }, { verb: 'Failed', company: '', title: 'Job' }],
    [{ status: 'in_progress' }, { verb: 'Queued' }],
    [{ status: 'skipped' }, { verb: 'Queued' }],
  ])('row of %j', (over, expected) => {
    expect(latestActivity([job(1, { ...over, lastUpdated: at(1) })])[0]).toMatchObject(expected);
  });

  it.each([
    [[], 4, 'no activity yet'],
    [[job(1, { lastUpdated: at(3), company: 'Acme' })], 4, 'Applied at Acme 3m ago — 4 in today'],
    [[job(1, { lastUpdated: at(3), company: '', status: 'failed' })], 0, 'Failed 3m ago — 0 in today'],
  ])('collapsed line %#', (jobs, today, text) => {
    expect(collapsedLine(latestActivity(jobs), today, now)).toBe(text);
  });
});
