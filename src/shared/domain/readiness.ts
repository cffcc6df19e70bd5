// The user's readiness to run boards, from the profile report and two polls.
import { useMemo } from 'react';
import { judge, keptUnder, type Unknown } from '../query/judge';
import { keptOn, waitingOn, type Fact, type Kept, type Waiting } from '../query/facts';
import { dataOf, viewOf, type Read, type ReadView } from '../query/reads';
import { useSigninNeeded } from './polls';
import {
  limitsOf,
  sessionExpiredFrom,
  stateNeedsReadiness,
  toLimits,
  useJobTitleReadiness,
  type BoardRecord,
  type LimitsRecord,
  type Readiness,
} from './boards';
import { blockingEntries, useCompleteness, type CompletenessReport } from './profile';

export interface ReadinessState {
  readiness: Readiness;
  /** The profile report: undefined while loading, null when absent or failed. */
  report: CompletenessReport | null | undefined;
  /** The three reads readiness stands on. */
  reads: { completeness: Read<unknown>; signin: Read<unknown>; jobTitles: Read<unknown> };
}

/**
 * The reads readiness stands on, named as a card, a row or an action waiting on
 * them says: a board whose sign-in state or set-up is unknown is not started.
 */
export const readinessFacts = (reads: ReadinessState['reads']) => [
  { what: 'your profile status', read: reads.completeness },
  { what: 'your sign-ins', read: reads.signin },
  { what: "your platforms' job titles", read: reads.jobTitles },
];

/** A fact a board's state or cap stands on that was not read: what it is, the reads as one, and why nothing starts. */
export type BoardUnread = Waiting;

const LOADING: ReadView<never> = { state: 'loading' };

const capFact = (b: BoardRecord, limits: ReadView<LimitsRecord> | undefined) => ({
  what: `the ${b.name} daily cap`,
  read: limits ?? LOADING,
});

/**
 * What a board's state and cap stand on: an idle or failed board's state on
 * readiness, its cap on its limits, unless the backend already flags the cap as reached.
 */
function boardFacts(b: BoardRecord, reads: ReadinessState['reads'], limits: ReadView<LimitsRecord> | undefined): Fact[] {
  return [...(stateNeedsReadiness(b) ? readinessFacts(reads) : []), ...(b.dailyLimitReached ? [] : [capFact(b, limits)])];
}

/** What a board's state and cap stand on that is still unread, or null once all was read. */
export function boardUnread(
  b: BoardRecord,
  reads: ReadinessState['reads'],
  limits: ReadView<LimitsRecord> | undefined,
): BoardUnread | null {
  return waitingOn(boardFacts(b, reads, limits));
}

/**
 * What a board's state and its line stand on that was kept after a failed re-read:
 * the board list (`list`), readiness as for its state, and its limits, whose counts
 * the line shows even where the backend flags the cap; null when all of it is fresh.
 */
export function boardKept(
  b: BoardRecord,
  list: ReadView<unknown>,
  reads: ReadinessState['reads'],
  limits: ReadView<LimitsRecord> | undefined,
): Kept | null {
  return keptOn([{ what: 'the platforms', read: list }, ...boardFacts(b, reads, limits), capFact(b, limits)]);
}

/** What a board's state and cap are judged from: readiness as read so far, and its limits record once read. */
export interface BoardInputs {
  readiness: Readiness;
  limits: LimitsRecord | null;
}

const NO_CAP = toLimits({});
const AT_CAP = toLimits({ effective: 1, applied_today: 1 });

const withOrWithout = (set: ReadonlySet<string>, slug: string, present: boolean): ReadonlySet<string> => {
  if (set.has(slug) === present) return set;
  const next = new Set(set);
  if (present) next.add(slug);
  else next.delete(slug);
  return next;
};

/**
 * Each read a board's state and cap stand on, with every way its answer could
 * leave them: the profile blocked or not, the board's session expired or not,
 * its job titles missing or not, its cap reached or not.
 */
export function boardUnknowns(
  b: BoardRecord,
  reads: ReadinessState['reads'],
  limits: ReadView<LimitsRecord> | undefined,
): Unknown<BoardInputs>[] {
  const eitherWay = (change: (r: Readiness, yes: boolean) => Partial<Readiness>) =>
    [true, false].map((yes) => (w: BoardInputs) => ({ ...w, readiness: { ...w.readiness, ...change(w.readiness, yes) } }));
  const [profile, signin, jobTitles] = readinessFacts(reads);
  return [
    { fact: profile, ways: eitherWay((_, yes) => ({ profileBlocked: yes })) },
    { fact: signin, ways: eitherWay((r, yes) => ({ sessionExpired: withOrWithout(r.sessionExpired, b.slug, yes) })) },
    { fact: jobTitles, ways: eitherWay((r, yes) => ({ jobTitlesMissing: withOrWithout(r.jobTitlesMissing, b.slug, yes) })) },
    { fact: capFact(b, limits), ways: [NO_CAP, AT_CAP].map((l) => (w: BoardInputs) => ({ ...w, limits: l })) },
  ];
}

/**
 * What counts over boards stand on: while some read is unread, those that could
 * still change what `counted` says of some board (its state, say, or whether it
 * is signed in); else those kept after a failed re-read that could; null once
 * every count is exact and fresh.
 */
export function countsWaiting(
  boards: readonly BoardRecord[],
  { readiness, reads, limits }: { readiness: Readiness; reads: ReadinessState['reads']; limits: ReadonlyMap<string, ReadView<LimitsRecord>> },
  counted: (b: BoardRecord, r: Readiness) => unknown,
): Waiting | Kept | null {
  const each = boards.map((b) => {
    const read = limits.get(b.slug);
    return { inputs: { readiness, limits: limitsOf(read) }, unknowns: boardUnknowns(b, reads, read), rule: (w: BoardInputs) => counted(b, w.readiness) };
  });
  const unread = waitingOn(
    each.flatMap(({ inputs, unknowns, rule }) => {
      const judged = judge(inputs, unknowns, rule);
      return judged.state === 'unread' ? judged.facts : [];
    }),
  );
  return unread ?? keptOn(each.flatMap(({ inputs, unknowns, rule }) => keptUnder(inputs, unknowns, rule)?.facts ?? []));
}

/** Profile blocked is false while the report is unread, then true unless the report says ready. */
export function readinessFrom(
  report: CompletenessReport | null | undefined,
  jobTitlesMissing: ReadonlySet<string>,
  sessionExpired: ReadonlySet<string>,
): Readiness {
  return {
    profileBlocked: report !== undefined && report?.ready !== true,
    blockingLabels: report?.blockingLabels ?? [],
    blockingSections: blockingEntries(report ?? null),
    jobTitlesMissing,
    sessionExpired,
  };
}

export function useReadiness(): ReadinessState {
  const completeness = useCompleteness();
  // No report while it loads or could not be read: what stands on it waits through `reads`.
  const reportView = viewOf(completeness);
  const report = dataOf(reportView);
  const jobTitles = useJobTitleReadiness();
  const titlesView = viewOf(jobTitles);
  // Unread, no board counts as missing titles: what stands on them waits through `reads`.
  const jobTitlesMissing = dataOf(titlesView) ?? NONE;
  const signinRead = useSigninNeeded();
  const signin = signinRead.data;
  const sessionExpired = useMemo(() => sessionExpiredFrom(signin), [signin]);
  const readiness = useMemo(
    () => readinessFrom(report, jobTitlesMissing, sessionExpired),
    [report, jobTitlesMissing, sessionExpired],
  );
  return { readiness, report, reads: { completeness, signin: signinRead, jobTitles } };
}

const NONE: ReadonlySet<string> = new Set();
