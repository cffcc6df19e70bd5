import type { ReactNode } from 'react';
import { failureTextOrUnknown } from '../api/errorText';

/**
 * A read that failed: says what and why, and offers to read again. Shown in place
 * of whatever would have waited on the read, so nothing keeps loading for a read that ended.
 */
export function LoadFailed({
  what,
  error,
  onRetry,
  children,
}: {
  /** What was being read, as in "Couldn't load <what>". */
  what: string;
  error: unknown;
  onRetry: () => void;
  /** A line under the title, e.g. what stays off until the read succeeds. */
  children?: ReactNode;
}) {
  return (
    <div className="notice notice-clay" role="alert">
      <div>
        <p className="notice-title">
          Couldn't load {what}: {failureTextOrUnknown(error)}
        </p>
        {children && <p className="notice-text">{children}</p>}
      </div>
      <button type="button" className="button" onClick={onRetry}>
        Try again
      </button>
    </div>
  );
}

/** True when a read failed before it ever had data; a failed refetch keeps the old data and is not one. */
export function readFailed(query: { isError: boolean; data: unknown }): boolean {
  return query.isError && query.data === undefined;
}

/** The failure block of a query that failed before it ever had data, else nothing. */
export function QueryFailed({
  what,
  query,
  children,
}: {
  what: string;
  query: { isError: boolean; data: unknown; error: unknown; refetch: () => unknown };
  children?: ReactNode;
}) {
  if (!readFailed(query)) return null;
  return (
    <LoadFailed what={what} error={query.error} onRetry={() => void query.refetch()}>
      {children}
    </LoadFailed>
  );
}
