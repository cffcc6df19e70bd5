import { describe, expect, it } from 'vitest';
import { deriveCard, toLimits, type BoardRecord, type Readiness } from '../../shared/domain/boards';
import { boardRecord as board, readiness } from '../../shared/test/boards';
import { boardRow, groupByStage, summaryLine } from './stages';

/** The row of a board as the page draws it: from the board's card. */
const rowOf = (b: BoardRecord, profileReady: boolean, r: Readiness, limits: unknown = null) =>
  boardRow(b, deriveCard(b, { readiness: r, limits: limits === null ? null : toLimits(limits) }), profileReady);

describe('board list stages', () => {
  it.each([
    ['idle and signed in', {}, true, 'ready', 'Ready', ['start']],
    ['signed out', { authenticated: false }, true, 'sign-in', 'Sign in to start', ['sign-in']],
    ['signed out with an unfinished profile', { authenticated: false }, false, 'sign-in', 'Sign in to start', ['finish-profile']],
    ['running', { status: 'active' }, true, 'running', 'Running', ['pause', 'stop']],
    ['paused', { status: 'paused' }, true, 'paused', 'Paused', ['resume', 'stop']],
    ['pausing: with the paused, stop only', { status: 'pausing' }, true, 'paused', 'Pausing…', ['stop']],
    ['stopping: with the running, never a start', { status: 'stopping', authenticated: true }, true, 'running', 'Stopping…', ['force-stop']],
    ['in error, signed out', { status: 'error', authenticated: false }, true, 'error', 'Error', ['try-again']],
  ] as const)('%s', (_label, over, profileReady, stage, label, actions) => {
    expect(rowOf(board('dice', over), profileReady, readiness())).toEqual({ stage, label, actions });
  });

  // The dashboard's card offers no Start to these: neither does the list.
  it.each([
    ['idle', {}, 'sign-in', ['sign-in']],
    ['in error', { status: 'error' }, 'sign-in', ['sign-in']],
    ['running', { status: 'active' }, 'running', ['pause', 'stop']],
  ] as const)('a board whose session expired, %s', (_label, over, stage, actions) => {
    const row = rowOf(board('dice', over), true, readiness({ sessionExpired: new Set(['dice']) }));
    expect(row).toMatchObject({ stage, actions });
  });

  // The dashboard shows "Cap reached" with "Raise cap" for these: so does the list, and never a Start.
  it.each([
    ['ready at the cap', {}, { effective: 25, applied_today: 25 }, 'capped', ['raise-cap']],
    ['ready, the backend says the cap is reached', { dailyLimitReached: true }, null, 'capped', ['raise-cap']],
    ['in error at the cap', { status: 'error' }, { effective: 15, applied_today: 15 }, 'capped', ['raise-cap']],
    ['under the cap: today is the larger of the two counts', { applicationsSubmitted: 1 }, { effective: 15, applied_today: 4 }, 'ready', ['start']],
    ['paused at the cap keeps its resume', { status: 'paused' }, { effective: 15, applied_today: 15 }, 'paused', ['resume', 'stop']],
    ['running at the cap keeps running', { status: 'active' }, { effective: 15, applied_today: 15 }, 'running', ['pause', 'stop']],
  ] as const)('a board %s', (_label, over, limits, stage, actions) => {
    expect(rowOf(board('dice', over), true, readiness(), limits)).toMatchObject({ stage, actions });
  });

  it('groups in the order sign-in, ready, running, paused, capped, error and leaves out empty groups', () => {
    const r = readiness();
    const groups = groupByStage(
      [
        board('a', { status: 'error' }),
        board('b', { status: 'stopping' }),
        board('c', { authenticated: false }),
        board('d', { status: 'active' }),
        board('e', { dailyLimitReached: true }),
      ].map((b) => ({ board: b, card: deriveCard(b, { readiness: r }) })),
      true,
    );
    expect(groups.map((g) => [g.stage, g.rows.map((row) => row.board.slug)])).toEqual([
      ['sign-in', ['c']],
      ['running', ['b', 'd']],
      ['capped', ['e']],
      ['error', ['a']],
    ]);
  });

  it.each([
    [[board('a'), board('b', { status: 'active' })], '2 platforms · 2 signed in · 1 running now'],
    [
      [board('a', { authenticated: false }), board('b', { authenticated: false, status: 'error' }), board('c')],
      '3 platforms · 1 signed in · 0 running now · 1 need setup',
    ],
  ])('summary %#', (boards, line) => {
    expect(summaryLine(boards, readiness())).toBe(line);
  });

  it('does not count a board whose session expired as signed in', () => {
    const boards = [board('a'), board('b'), board('c', { status: 'error' })];
    expect(summaryLine(boards, readiness({ sessionExpired: new Set(['a', 'c']) }))).toBe(
      '3 platforms · 1 signed in · 0 running now · 2 need setup',
    );
  });
});
