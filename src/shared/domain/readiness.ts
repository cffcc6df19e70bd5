// The user's readiness to run boards, from the profile report and two polls.
import { useMemo } from 'react';
import { useSigninNeeded } from './polls';
import { sessionExpiredFrom, useJobTitlesMissing, type Readiness } from './boards';
import { blockingEntries, useCompleteness, type CompletenessReport } from './profile';

export interface ReadinessState {
  readiness: Readiness;
  /** The profile report: undefined while loading, null when absent or failed. */
  report: CompletenessReport | null | undefined;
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
  const jobTitlesMissing = useJobTitlesMissing();
  const signin = useSigninNeeded().data;
  const sessionExpired = useMemo(() => sessionExpiredFrom(signin), [signin]);
  const readiness = useMemo(
    () => readinessFrom(report, jobTitlesMissing, sessionExpired),
    [report, jobTitlesMissing, sessionExpired],
  );
  return { readiness, report };
}
