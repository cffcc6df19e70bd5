import { describe, expect, it } from 'vitest';
import { boardRecord as board, readiness } from '../../shared/test/boards';
import { boardRow, groupByStage, summaryLine } from './stages';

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
    expect(boardRow(board('dice', over), profileReady, readiness())).toEqual({ stage, label, actions });
  });

  // The dashboard's card offers no Start to these: neither does the list.
  it.each([
    ['idle', {}, 'sign-in', ['sign-in']],
    ['in error', { status: 'error' }, 'sign-in', ['sign-in']],
    ['running', { status: 'active' }, 'running', ['pause', 'stop']],
  ] as const)('a board whose session expired, %s', (_label, over, stage, actions) => {
    const row = boardRow(board('dice', over), true, readiness({ sessionExpired: new Set(['dice']) }));
    expect(row).toMatchObject({ stage, actions });
  });

  it('groups in the order sign-in, ready, running, paused, error and leaves out empty groups', () => {
    const groups = groupByStage(
      [
        board('a', { status: 'error' }),
        board('b', { status: 'stopping' }),
        board('c', { authenticated: false }),
        board('d', { status: 'active' }),
      ],
      true,
      readiness(),
    );
    expect(groups.map((g) => [g.stage, g.rows.map((r) => r.board.slug)])).toEqual([
      ['sign-in', ['c']],
      ['running', ['b', 'd']],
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
