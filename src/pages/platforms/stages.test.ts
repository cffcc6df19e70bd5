import { describe, expect, it, vi } from 'vitest';
import { deriveCard, toLimits, type BoardRecord, type BoardStatus, type LimitsRecord, type Readiness } from '../../shared/domain/boards';
import type { ReadinessState } from '../../shared/domain/readiness';
import type { Read, ReadView } from '../../shared/query/reads';
import { boardRecord as board, readiness } from '../../shared/test/boards';
import { countsWaiting } from '../../shared/domain/readiness';
import { boardCards, boardRow, groupByStage, summaryCounts, summaryLine, type BoardFacts, type Stage } from './stages';

type ReadState = 'ready' | 'loading' | 'failed' | 'kept';

/** Whether a read in `state` holds its answer: fresh, or kept after a failed re-read. */
const answered = (state: ReadState) => state === 'ready' || state === 'kept';

/** A read as a query gives it: its answer, still loading, failed, or its answer kept after a failed re-read. */
const readOf = <T,>(state: ReadState, data: T): Read<T> => ({
  data: answered(state) ? data : undefined,
  isError: state === 'failed' || state === 'kept',
  error: new Error('locked'),
  refetch: vi.fn(),
  dataUpdatedAt: 1000,
});
const viewAs = <T,>(state: ReadState, data: T): ReadView<T> =>
  state === 'ready'
    ? { state, data }
    : state === 'kept'
      ? { state, data, error: new Error('locked'), since: 1000, retry: vi.fn() }
      : state === 'loading'
        ? { state }
        : { state, error: new Error('locked'), retry: vi.fn() };

/** What the backend holds for every read of a list of boards. */
interface Truth {
  profileBlocked: boolean;
  expired: ReadonlySet<string>;
  titlesMissing: ReadonlySet<string>;
  limits: Readonly<Record<string, LimitsRecord>>;
}

interface ReadStates {
  list?: ReadState;
  profile: ReadState;
  signin: ReadState;
  titles: ReadState;
  limits: Readonly<Record<string, ReadState>>;
}

const NOTHING_IN_THE_WAY: Truth = { profileBlocked: false, expired: new Set(), titlesMissing: new Set(), limits: {} };

/** The page's facts with each read as `states` says: readiness counts an unread part as nothing in the way, as the page's does. */
function factsOf(boards: readonly BoardRecord[], truth: Truth, states: ReadStates): BoardFacts {
  const reads: ReadinessState['reads'] = {
    completeness: readOf(states.profile, {}),
    signin: readOf(states.signin, {}),
    jobTitles: readOf(states.titles, {}),
  };
  const limits = new Map(boards.map((b) => [b.slug, viewAs(states.limits[b.slug] ?? 'ready', truth.limits[b.slug] ?? toLimits({}))]));
  return {
    list: viewAs(states.list ?? 'ready', boards),
    readiness: readiness({
      profileBlocked: answered(states.profile) && truth.profileBlocked,
      sessionExpired: answered(states.signin) ? truth.expired : new Set(),
      jobTitlesMissing: answered(states.titles) ? truth.titlesMissing : new Set(),
    }),
    reads,
    limits,
  };
}

const ALL_READ: ReadStates = { profile: 'ready', signin: 'ready', titles: 'ready', limits: {} };
const allRead = (boards: readonly BoardRecord[], truth = NOTHING_IN_THE_WAY) => factsOf(boards, truth, ALL_READ);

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
    const boards = [
      board('a', { status: 'error' }),
      board('b', { status: 'stopping' }),
      board('c', { authenticated: false }),
      board('d', { status: 'active' }),
      board('e', { dailyLimitReached: true }),
    ];
    const { groups, apart } = groupByStage(boardCards(boards, allRead(boards)));
    expect(apart).toEqual([]);
    expect(groups.map((g) => [g.group, g.rows.map((row) => row.board.slug), g.waiting])).toEqual([
      ['sign-in', ['c'], null],
      ['running', ['b', 'd'], null],
      ['capped', ['e'], null],
      ['error', ['a'], null],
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

  // Signed in and asking for a sign-in stand on the sessions alone: no other read holds the line back.
  it.each([
    ['every read answered', {}, null],
    ['the sign-ins loading', { signin: 'loading' }, 'Waiting for your sign-ins…'],
    ['the sign-ins failed', { signin: 'failed' }, "Couldn't load your sign-ins"],
    ['the profile status, the job titles and a cap unread', { profile: 'failed', titles: 'loading', limits: { a: 'failed' } }, null],
  ] as const)('the summary waits with %s: %s', (_label, states, reason) => {
    const boards = [board('a'), board('b', { authenticated: false }), board('c', { status: 'active' })];
    const facts = factsOf(boards, NOTHING_IN_THE_WAY, { ...ALL_READ, ...(states as Partial<ReadStates>) });
    expect(countsWaiting(boards, facts, summaryCounts)?.reason ?? null).toBe(reason);
  });

  it('does not count a board whose session expired as signed in', () => {
    const boards = [board('a'), board('b'), board('c', { status: 'error' })];
    expect(summaryLine(boards, readiness({ sessionExpired: new Set(['a', 'c']) }))).toBe(
      '3 platforms · 1 signed in · 0 running now · 2 need setup',
    );
  });
});

describe('a board whose stage stands on a read not answered', () => {
  const boards = [
    board('dice'),
    board('ziprecruiter'),
    board('glassdoor'),
    board('wellfound', { authenticated: false }),
    board('linkedin', { status: 'active' }),
  ];
  const atCap = toLimits({ effective: 5, applied_today: 5 });
  const truth: Truth = { ...NOTHING_IN_THE_WAY, expired: new Set(['glassdoor']), limits: { dice: atCap } };
  /** Each group with its boards and whether its count waits, then the boards standing apart. */
  const sorted = (states: Partial<ReadStates>) => {
    const { groups, apart, waiting } = groupByStage(boardCards(boards, factsOf(boards, truth, { ...ALL_READ, ...states })));
    return {
      groups: groups.map((g) => `${g.group}: ${g.rows.map((r) => r.board.slug).join(' ')}${g.waiting ? ` (${g.waiting.reason})` : ''}`),
      apart: apart.map((r) => r.board.slug),
      why: waiting?.reason ?? null,
    };
  };

  it.each([
    [
      'every read answered',
      {},
      { groups: ['sign-in: glassdoor wellfound', 'ready: ziprecruiter', 'running: linkedin', 'capped: dice'], apart: [], why: null },
    ],
    [
      // Any signed-in, idle board's session may have expired: only the signed-out and the running stay.
      'the sign-ins loading',
      { signin: 'loading' },
      {
        groups: ['sign-in: wellfound (Waiting for your sign-ins…)', 'running: linkedin'],
        apart: ['dice', 'ziprecruiter', 'glassdoor'],
        why: 'Waiting for your sign-ins…',
      },
    ],
    [
      'the sign-ins failed',
      { signin: 'failed' },
      {
        groups: ["sign-in: wellfound (Couldn't load your sign-ins)", 'running: linkedin'],
        apart: ['dice', 'ziprecruiter', 'glassdoor'],
        why: "Couldn't load your sign-ins",
      },
    ],
    [
      // Ready or waiting for titles, a board under its cap is in the same group: it stays, and only its
      // Start waits. At its cap, missing titles would take the place of the cap.
      'the job titles failed',
      { titles: 'failed' },
      {
        groups: ['sign-in: glassdoor wellfound', "ready: ziprecruiter (Couldn't load your platforms' job titles)", 'running: linkedin'],
        apart: ['dice'],
        why: "Couldn't load your platforms' job titles",
      },
    ],
    [
      // An unfinished profile takes the place of the cap: Dice may be ready to finish setting up.
      'the profile status loading',
      { profile: 'loading' },
      {
        groups: ['sign-in: glassdoor wellfound', 'ready: ziprecruiter (Waiting for your profile status…)', 'running: linkedin'],
        apart: ['dice'],
        why: 'Waiting for your profile status…',
      },
    ],
    [
      "Dice's cap failed",
      { limits: { dice: 'failed' } },
      {
        groups: ['sign-in: glassdoor wellfound', "ready: ziprecruiter (Couldn't load the Dice daily cap)", 'running: linkedin'],
        apart: ['dice'],
        why: "Couldn't load the Dice daily cap",
      },
    ],
  ] as const)('%s', (_label, states, expected) => {
    expect(sorted(states as Partial<ReadStates>)).toEqual(expected);
  });

  it("waits with a ready board's Start for all its state and cap stand on, whatever its group", () => {
    const [, zip] = boardCards(boards, factsOf(boards, truth, { ...ALL_READ, titles: 'failed' }));
    expect(zip.stage).toEqual({ state: 'known', value: 'ready' });
    expect(zip.unread?.reason).toBe("Couldn't load your platforms' job titles");
  });

  // Every state of each read (answered either way, or not: loading and failed place alike)
  // over boards of every state, session, title and cap: whatever the reads not answered
  // turn out to hold, a board placed in a group ends up in it, a board stands apart only
  // when its group could still change, and a group's count waits exactly when a board
  // standing apart could join it.
  it('never places a board in a group it may not end up in, nor counts fewer than the group will hold', () => {
    const RECORDS = [toLimits({}), toLimits({ effective: 3, applied_today: 1 }), toLimits({ effective: 3, applied_today: 3 })];
    const UNREAD: ReadState[] = ['loading'];
    const SHAPES = (['inactive', 'active', 'paused', 'pausing', 'stopping', 'error'] as BoardStatus[]).flatMap((status) =>
      [true, false].flatMap((authenticated) =>
        [
          { dailyLimitReached: false, applicationsSubmitted: null },
          { dailyLimitReached: false, applicationsSubmitted: 3 },
          { dailyLimitReached: true, applicationsSubmitted: 0 },
        ].map((run) => ({ status, authenticated, ...run })),
      ),
    );
    const LIMITS = [...RECORDS.map((record) => ({ state: 'ready' as ReadState, record })), ...UNREAD.map((state) => ({ state, record: RECORDS[0] }))];
    /** Boards of every shape and cap, and, where the read answered, with and without an expired session and titles. */
    const boardsFor = (signin: ReadState, titles: ReadState) =>
      SHAPES.flatMap((shape) =>
        (signin === 'ready' ? [true, false] : [false]).flatMap((expired) =>
          (titles === 'ready' ? [true, false] : [false]).flatMap((titlesMissing) =>
            LIMITS.map((limits) => ({ shape, expired, titlesMissing, limits })),
          ),
        ),
      ).map((b, i) => ({ ...b, board: board(`b${i}`, b.shape) }));

    const problems: string[] = [];
    for (const profileBlocked of [true, false])
      for (const profile of ['ready', ...UNREAD] as ReadState[])
        for (const signin of ['ready', ...UNREAD] as ReadState[])
          for (const titles of ['ready', ...UNREAD] as ReadState[]) {
            if (profile !== 'ready' && profileBlocked) continue;
            const boards = boardsFor(signin, titles);
            const list = boards.map((b) => b.board);
            const slugsWhere = (has: (b: (typeof boards)[number]) => boolean) => new Set(boards.filter(has).map((b) => b.board.slug));
            const truth: Truth = {
              profileBlocked,
              expired: slugsWhere((b) => b.expired),
              titlesMissing: slugsWhere((b) => b.titlesMissing),
              limits: Object.fromEntries(boards.map((b) => [b.board.slug, b.limits.record])),
            };
            const states: ReadStates = { profile, signin, titles, limits: Object.fromEntries(boards.map((b) => [b.board.slug, b.limits.state])) };
            const { groups, apart } = groupByStage(boardCards(list, factsOf(list, truth, states)));

            // Each board's stage in every way the reads not answered could answer, the answered ones as they did.
            const either = <T,>(read: boolean, answered: T, all: readonly T[]) => (read ? [answered] : all);
            const endsOf = (b: (typeof boards)[number]) => {
              const ends = new Set<Stage>();
              for (const blocked of either(profile === 'ready', profileBlocked, [true, false]))
                for (const expired of either(signin === 'ready', b.expired, [true, false]))
                  for (const missing of either(titles === 'ready', b.titlesMissing, [true, false]))
                    for (const limits of either(b.limits.state === 'ready', b.limits.record, RECORDS)) {
                      const r = readiness({
                        profileBlocked: blocked,
                        sessionExpired: new Set(expired ? [b.board.slug] : []),
                        jobTitlesMissing: new Set(missing ? [b.board.slug] : []),
                      });
                      ends.add(boardRow(b.board, deriveCard(b.board, { readiness: r, limits }), true).stage);
                    }
              return ends;
            };
            const ends = new Map(boards.map((b) => [b.board.slug, endsOf(b)]));
            const say = (what: string, slug?: string) =>
              problems.push(`${what} (${JSON.stringify({ profileBlocked, profile, signin, titles, board: boards.find((b) => b.board.slug === slug) })})`);
            for (const g of groups) {
              for (const { board: b } of g.rows) {
                if (ends.get(b.slug)!.size !== 1 || !ends.get(b.slug)!.has(g.group)) say(`placed in ${g.group}`, b.slug);
              }
              const couldJoin = apart.filter(({ board: b }) => ends.get(b.slug)!.has(g.group));
              if (!g.waiting && couldJoin.length) say(`${g.group} counted ${g.rows.length}`, couldJoin[0].board.slug);
              if (g.waiting && !couldJoin.length) say(`${g.group} waits for nothing`);
            }
            for (const { board: b } of apart) if (ends.get(b.slug)!.size < 2) say('stands apart', b.slug);
          }
    expect(problems.slice(0, 5)).toEqual([]);
  });
});

describe('a board whose state stands on a read kept after a failed re-read', () => {
  // Boards of every state, session, title and cap, each read kept in turn: what was last read
  // places and counts them as a fresh answer would, and every row and count that another
  // answer of the kept read could change carries the mark of that read.
  const RECORDS = [toLimits({}), toLimits({ effective: 3, applied_today: 1 }), toLimits({ effective: 3, applied_today: 3 })];
  const shapes = (['inactive', 'active', 'paused', 'error'] as BoardStatus[]).flatMap((status) =>
    [true, false].flatMap((authenticated) => [false, true].map((dailyLimitReached) => ({ status, authenticated, dailyLimitReached }))),
  );
  const boards = shapes.flatMap((shape, i) => RECORDS.map((_, r) => board(`b${i}x${r}`, shape)));
  const limitOf = (slug: string) => RECORDS[Number(slug.split('x')[1])];
  const slugs = (pick: (i: number) => boolean) => new Set(boards.filter((_, i) => pick(i)).map((b) => b.slug));
  const truth: Truth = {
    profileBlocked: false,
    expired: slugs((i) => i % 4 === 1),
    titlesMissing: slugs((i) => i % 5 === 2),
    limits: Object.fromEntries(boards.map((b) => [b.slug, limitOf(b.slug)])),
  };
  /** The row a board gets under readiness and limits as given. */
  const rowUnder = (b: BoardRecord, r: Readiness, limits: LimitsRecord) => {
    const card = deriveCard(b, { readiness: r, limits });
    return `${boardRow(b, card, true).stage} ${card.statusLine}`;
  };
  const truthReadiness = (over: Partial<Readiness> = {}) =>
    readiness({ profileBlocked: truth.profileBlocked, sessionExpired: truth.expired, jobTitlesMissing: truth.titlesMissing, ...over });
  const toggled = (set: ReadonlySet<string>, slug: string) => new Set(set.has(slug) ? [...set].filter((s) => s !== slug) : [...set, slug]);
  /** Each readiness read, and the board's row under its other answer. */
  const readinessReads = [
    { key: 'profile', what: 'your profile status', other: (b: BoardRecord) => rowUnder(b, truthReadiness({ profileBlocked: !truth.profileBlocked }), limitOf(b.slug)) },
    { key: 'signin', what: 'your sign-ins', other: (b: BoardRecord) => rowUnder(b, truthReadiness({ sessionExpired: toggled(truth.expired, b.slug) }), limitOf(b.slug)) },
    {
      key: 'titles',
      what: "your platforms' job titles",
      other: (b: BoardRecord) => rowUnder(b, truthReadiness({ jobTitlesMissing: toggled(truth.titlesMissing, b.slug) }), limitOf(b.slug)),
    },
  ] as const;
  const fresh = groupByStage(boardCards(boards, allRead(boards, truth)));
  const placed = (g: typeof fresh) => g.groups.map((x) => [x.group, x.rows.map((r) => r.board.slug), x.waiting]);

  it.each([
    ['the board list', { list: 'kept' }],
    ['the profile status', { profile: 'kept' }],
    ['the sign-ins', { signin: 'kept' }],
    ['the job titles', { titles: 'kept' }],
    ["every board's cap", { limits: Object.fromEntries(boards.map((b) => [b.slug, 'kept'])) }],
  ] as const)('%s kept', (_label, states) => {
    const facts = factsOf(boards, truth, { ...ALL_READ, ...(states as Partial<ReadStates>) });
    const cards = boardCards(boards, facts);
    const sorted = groupByStage(cards);
    expect(placed(sorted)).toEqual(placed(fresh));
    expect(sorted.apart).toEqual([]);

    const problems: string[] = [];
    for (const { board: b, kept, unread } of cards) {
      if (unread) problems.push(`${b.slug} waits`);
      const marks = new Set(kept?.facts.map((f) => f.what) ?? []);
      const now = rowUnder(b, truthReadiness(), limitOf(b.slug));
      // The rows another answer of the kept read would give: any list, any cap record, the other readiness.
      const could: Array<[string, string[]]> =
        'list' in states
          ? [['the platforms', [`${now} (another answer)`]]]
          : 'limits' in states
            ? [[`the ${b.name} daily cap`, RECORDS.map((l) => rowUnder(b, truthReadiness(), l))]]
            : readinessReads.filter((r) => r.key in states).map((r) => [r.what, [r.other(b)]]);
      for (const [what, rows] of could) {
        if (rows.some((row) => row !== now) && !marks.has(what)) problems.push(`${b.slug} (${now}) unmarked for ${what}`);
      }
    }
    expect(problems.slice(0, 5)).toEqual([]);

    // The summary line is marked when another answer of the kept read could change what it counts.
    const summary = countsWaiting(boards, facts, summaryCounts);
    expect(summary === null || summary.view.state === 'kept').toBe(true);
    const counted = (r: Readiness) => boards.map((b) => summaryCounts(b, r)).join();
    const changes = 'signin' in states && boards.some((b) => counted(truthReadiness({ sessionExpired: toggled(truth.expired, b.slug) })) !== counted(truthReadiness()));
    if (changes) expect(summary?.what).toBe('your sign-ins');
  });
});
