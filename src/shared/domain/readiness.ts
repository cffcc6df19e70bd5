// The user's readiness to run boards, from the profile report and two polls.
import { useMemo } from 'react';
import { unreadReason, type Read } from '../query/reads';
import { useSigninNeeded } from './polls';
import { sessionExpiredFrom, useJobTitleReadiness, type Readiness } from './boards';
import { blockingEntries, useCompleteness, type CompletenessReport } from './profile';

export interface ReadinessState {
  readiness: Readiness;
  /** The profile report: undefined while loading, null when absent or failed. */
  report: CompletenessReport | null | undefined;
  /** The three reads readiness stands on. */
  reads: { completeness: Read<unknown>; signin: Read<unknown>; jobTitles: Read<unknown> };
}

/**
 * Why a start cannot be judged yet, or null once every fact it stands on was
 * read: a board whose sign-in state or set-up is unknown is not started.
 */
export function readinessUnread(reads: ReadinessState['reads']): string | null {
  return unreadReason([
    { what: 'your profile status', read: reads.completeness },
    { what: 'your sign-ins', read: reads.signin },
    { what: "your platforms' job titles", read: reads.jobTitles },
  ]);
}

/** Profile blocked is false while the report loads, then true unless the report says ready. */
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
  const report = completeness.isPending ? undefined : (completeness.data ?? null);
  const jobTitles = useJobTitleReadiness();
  const jobTitlesMissing = jobTitles.data ?? NONE;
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
