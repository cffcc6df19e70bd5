import { describe, expect, it } from 'vitest';
import { deriveCard, toLimits, type BoardRecord } from '../../shared/domain/boards';
import { readiness } from '../../shared/test/boards';
import { cardActions } from './cardActions';

const board = (over: Partial<BoardRecord> = {}): BoardRecord => ({
  slug: 'dice', name: 'Dice', tier: 'best-effort', status: 'inactive', authenticated: true, dailyLimitReached: false, ...over,
});

const capped = toLimits({ effective: 10, applied_today: 10 });

function labels(b: BoardRecord, r = readiness(), opts: { limits?: typeof capped; starting?: boolean; emphasis?: boolean } = {}) {
  const view = deriveCard(b, { readiness: r, limits: opts.limits, emphasis: opts.emphasis });
  return cardActions(view, {
    name: b.name,
    starting: opts.starting ?? false,
    jobTitlesMissing: r.jobTitlesMissing.has(b.slug),
    profileBlocked: r.profileBlocked,
  }).map((a) => (a.title && a.title !== a.label ? `${a.label} (${a.title})` : a.label));
}

describe('card actions', () => {
  it.each([
    ['ready', board(), {}, ['Start']],
    ['ready while starting', board(), { starting: true }, ['Starting…']],
    ['running', board({ status: 'active' }), {}, ['Pause', 'Stop']],
    ['paused while resuming', board({ status: 'paused' }), { starting: true }, ['Resuming…', 'Stop']],
    ['pausing', board({ status: 'pausing' }), {}, ['Stop']],
    ['stopping', board({ status: 'stopping' }), {}, ['Force stop (Force stop — close the browser now)']],
    ['error', board({ status: 'error' }), {}, ['Try again', 'Logs (Check logs)']],
    ['signed out', board({ authenticated: false }), {}, ['Sign in']],
    // A reached cap takes the place of a start only.
    ['ready at the cap', board(), { limits: capped }, ['Raise cap (Raise the daily cap)']],
    ['error at the cap', board({ status: 'error' }), { limits: capped }, ['Raise cap (Raise the daily cap)', 'Logs (Check logs)']],
    ['paused at the cap', board({ status: 'paused' }), { limits: capped }, ['Resume', 'Stop']],
    ['stopping at the cap', board({ status: 'stopping' }), { limits: capped }, ['Force stop (Force stop — close the browser now)']],
    ['configure emphasis', board(), { emphasis: true }, ['Start', 'Configure (Check the job titles and filters this platform searches with)']],
  ] as const)('%s', (_label, b, opts, expected) => {
    expect(labels(b, readiness(), opts)).toEqual(expected);
  });

  it.each([
    ['no job titles', readiness({ jobTitlesMissing: new Set(['dice']) }), ['Add a job title (Add a job title so Dice has something to search for)']],
    ['profile blocked', readiness({ profileBlocked: true, jobTitlesMissing: new Set(['dice']) }), ['Finish setup (Finish your profile before this platform can run)']],
    ['session expired, even in error', readiness({ sessionExpired: new Set(['dice']) }), ['Sign in again (Your session expired — sign in again)']],
  ])('setup and sign-in: %s', (_label, r, expected) => {
    expect(labels(board({ status: _label.startsWith('session') ? 'error' : 'inactive' }), r)).toEqual(expected);
  });
});
