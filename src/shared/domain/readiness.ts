// The user's readiness to run boards, from the profile report and two polls.
import { useMemo } from 'react';
import { firstUnread, unreadReason, viewOf, viewOfAll, type Read, type ReadView } from '../query/reads';
import { useSigninNeeded } from './polls';
import {
  sessionExpiredFrom,
  stateNeedsReadiness,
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
export interface BoardUnread {
  view: ReadView<unknown>;
  what: string;
  reason: string;
}

const LOADING: ReadView<never> = { state: 'loading' };

/**
 * What a board's state and cap stand on that is still unread, or null once all
 * was read: an idle or failed board's state waits for readiness, and its cap for
 * its limits, unless the backend already flags the cap as reached.
 */
export function boardUnread(
  b: BoardRecord,
  reads: ReadinessState['reads'],
  limits: ReadView<LimitsRecord> | undefined,
): BoardUnread | null {
  const facts = [
    ...(stateNeedsReadiness(b) ? readinessFacts(reads) : []),
    ...(b.dailyLimitReached ? [] : [{ what: `the ${b.name} daily cap`, read: limits ?? LOADING }]),
  ];
  const first = firstUnread(facts);
  if (!first) return null;
  return {
    view: viewOfAll(Object.fromEntries(facts.map((f, i) => [i, f.read]))),
    what: first.what,
    reason: unreadReason(facts) ?? '',
  };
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
  const report = reportView.state === 'ready' ? reportView.data : undefined;
  const jobTitles = useJobTitleReadiness();
  const titlesView = viewOf(jobTitles);
  // Unread, no board counts as missing titles: what stands on them waits through `reads`.
  const jobTitlesMissing = titlesView.state === 'ready' ? titlesView.data : NONE;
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
