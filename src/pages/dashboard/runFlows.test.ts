import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../shared/api/client';
import { boardRecord as board, readiness } from '../../shared/test/boards';
import { allAtOnce, boardAction, startAll, startAllCandidates, startAllMessages, type FlowDeps } from './runFlows';

/** Deps that log every call, toast, navigation and starting mark in order. */
function deps(over: Partial<FlowDeps> = {}, failures: Record<string, Error> = {}) {
  const log: string[] = [];
  const d: FlowDeps = {
    readiness: readiness(),
    run: vi.fn(async (slug: string, action: string) => {
      log.push(`${action} ${slug}`);
      if (failures[slug]) throw failures[slug];
    }),
    acknowledge: vi.fn(async () => true),
    confirmStop: vi.fn(async () => true),
    toast: (type, message) => void log.push(`${type}: ${message}`),
    navigate: (to) => void log.push(`go ${to}`),
    setStarting: (slug) => void log.push(`mark ${slug}`),
    ...over,
  };
  return { d, log };
}

const never = () => false;

describe('one board', () => {
  it('start: says so, asks about the risk, sends, and clears the mark', async () => {
    const { d, log } = deps();
    await boardAction(board('dice'), 'start', d);
    expect(log).toEqual(['mark dice', 'info: Starting Dice…', 'start dice', 'success: Dice started — applying now.', 'mark null']);
    expect(d.acknowledge).toHaveBeenCalledWith('dice', 'Dice');
  });

  it('a declined risk clears the mark and sends nothing', async () => {
    const { d, log } = deps({ acknowledge: async () => false });
    await boardAction(board('dice'), 'start', d);
    expect(log).toEqual(['mark dice', 'info: Starting Dice…', 'mark null']);
  });

  it.each([
    ['resume', {}, ['mark dice', 'resume dice', 'success: Resumed Dice.', 'mark null']],
    ['pause', {}, ['pause dice', 'success: Paused Dice.']],
    ['stop', {}, ['stop dice', 'success: Stopped Dice.']],
    ['stop', { confirmStop: async () => false }, []],
  ] as const)('%s %#', async (action, over, expected) => {
    const { d, log } = deps(over);
    await boardAction(board('dice', { status: 'active' }), action, d);
    expect(log).toEqual(expected);
  });

  it.each([
    [new ApiError('Browser crashed', 500), "error: Couldn't pause Dice: Browser crashed"],
    [new Error(''), "error: Couldn't pause Dice: unknown error"],
  ])('a failure carries its text: %s', async (error, toast) => {
    const { d, log } = deps({}, { dice: error });
    await boardAction(board('dice', { status: 'active' }), 'pause', d);
    expect(log.at(-1)).toBe(toast);
  });

  it('asks before stopping with the state the board is in', async () => {
    const { d } = deps();
    await boardAction(board('dice', { status: 'stopping' }), 'stop', d);
    expect(d.confirmStop).toHaveBeenCalledWith('Dice', 'stopping');
  });
});

describe('Start all', () => {
  it('starts afresh only idle or failed boards, signed in with a live session, titles and room under the cap', () => {
    const boards = [
      board('ok'),
      board('failed', { status: 'error' }),
      board('running', { status: 'active' }),
      board('paused', { status: 'paused' }),
      board('pausing', { status: 'pausing' }),
      board('stopping', { status: 'stopping' }),
      board('signedout', { authenticated: false }),
      board('expired'),
      board('notitles'),
      board('capped'),
    ];
    const r = readiness({ sessionExpired: new Set(['expired']), jobTitlesMissing: new Set(['notitles']) });
    expect(startAllCandidates(boards, r, (s) => s === 'capped').map((b) => b.slug)).toEqual(['ok', 'failed']);
  });

  it('stops at the concurrent-platform cap: the rest wait without being tried', async () => {
    const { d, log } = deps({}, { b: new ApiError('Too many CONCURRENT PLATFORMS running', 409) });
    await startAll([board('a'), board('b'), board('c')], never, d);
    expect(log).toEqual([
      'info: Starting 3 platforms…',
      'mark a', 'start a', 'mark null',
      'mark b', 'start b', 'mark null',
      'success: A started. B, C will wait — the concurrent-platform cap is full; start them when a slot frees.',
    ]);
  });

  it('collects other failures and reports each after the summary', async () => {
    const { d, log } = deps({}, { a: new ApiError('Sign in to A first', 409) });
    await startAll([board('a'), board('b')], never, d);
    expect(log.filter((l) => !l.startsWith('mark'))).toEqual([
      'info: Starting 2 platforms…',
      'start a',
      'start b',
      'success: B started — applying now.',
      "error: Couldn't start A: Sign in to A first",
    ]);
  });

  it('declining every risk question starts nothing and says nothing more', async () => {
    const { d, log } = deps({ acknowledge: async () => false });
    await startAll([board('a'), board('b')], never, d);
    expect(log).toEqual([]);
  });

  it('keeps only the boards whose risk was accepted', async () => {
    const { d, log } = deps({ acknowledge: async (slug) => slug === 'b' });
    await startAll([board('a'), board('b')], never, d);
    expect(log.filter((l) => !l.startsWith('mark'))).toEqual(['info: Starting B…', 'start b', 'success: B started — applying now.']);
  });

  it.each([
    [
      'a blocked profile',
      [board('a')],
      readiness({ profileBlocked: true, blockingLabels: ['Résumé'], blockingSections: [{ key: 'resume', label: 'Résumé', tab: 'resume' }] }),
      ['error: Finish your profile before applying — missing: Résumé.', 'go /background?tab=resume'],
    ],
    ['a board to sign in to', [board('a', { status: 'active' }), board('b', { authenticated: false })], readiness(), ['go /platforms/b/auth']],
    ['an expired session', [board('a')], readiness({ sessionExpired: new Set(['a']) }), ['go /platforms/a/auth']],
    [
      'no job titles',
      [board('a', { status: 'active' }), board('b')],
      readiness({ jobTitlesMissing: new Set(['b']) }),
      ['error: Add a job title so there’s something to search for.', 'go /platforms/b/config'],
    ],
    ['nothing at all', [board('a', { status: 'paused' })], readiness(), ['info: Nothing to start — check sign-ins and caps.']],
  ])('with no candidate: %s', async (_label, boards, r, expected) => {
    const { d, log } = deps({ readiness: r });
    await startAll(boards, never, d);
    expect(log).toEqual(expected);
  });

  it.each([
    [['A'], [], [], ['success: A started — applying now.']],
    [['A', 'B'], ['C'], [], ['success: A, B started. C will wait — the concurrent-platform cap is full; start them when a slot frees.']],
    [[], ['A', 'B'], [], ['error: Nothing started — the concurrent-platform cap is full. Pause or stop a run first.']],
    [[], [], [{ name: 'A', message: 'x' }], ["error: Couldn't start A: x"]],
  ])('messages %#', (started, waiting, failed, expected) => {
    expect(startAllMessages(started, waiting, failed).map((m) => `${m.type}: ${m.text}`)).toEqual(expected);
  });
});

describe('Pause all and Resume all', () => {
  const running = [board('a', { status: 'active' }), board('b', { status: 'active' }), board('c', { status: 'paused' })];
  it.each([
    ['pause', {}, 'success: Paused 2 platforms.'],
    ['pause', { a: new Error('x') }, 'error: Paused 1, but 1 failed.'],
    ['pause', { a: new Error('x'), b: new Error('y') }, "error: Couldn't pause 2 platforms."],
    ['resume', {}, 'success: Resumed 1 platform.'],
    ['resume', { c: new Error('x') }, "error: Couldn't resume 1 platform."],
  ] as const)('%s with failures %j', async (action, failures, toast) => {
    const { d, log } = deps({}, failures);
    await allAtOnce(running, action, d);
    expect(log.at(-1)).toBe(toast);
  });

  it('sends every pause at once', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const { d } = deps({ run: vi.fn(() => gate) });
    const done = allAtOnce(running, 'pause', d);
    expect(d.run).toHaveBeenCalledTimes(2);
    release();
    await done;
  });

  it('with nothing running says so', async () => {
    const { d, log } = deps();
    await allAtOnce([board('a')], 'pause', d);
    expect(log).toEqual(['info: Nothing running to pause.']);
  });
});
