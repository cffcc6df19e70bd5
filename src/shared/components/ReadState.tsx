// What a read has to show: that it is loading, that it failed (what, why, and
// "Try again"), or its data. Screens draw from this and nothing else, so a read
// that has not answered never shows as a zero, an empty list or an all-clear.
import type { ReactNode } from 'react';
import { failureTextOrUnknown } from '../api/errorText';
import '../styles/page.css';
import './readState.css';

/** A read as a query gives it. */
export interface Read<T> {
  data: T | undefined;
  isError: boolean;
  error: unknown;
  refetch: () => unknown;
}

/** What the screen draws for a read. A failed refetch keeps its data and is ready. */
export type ReadView<T> =
  | { state: 'loading' }
  | { state: 'failed'; error: unknown; retry: () => void }
  | { state: 'ready'; data: T };

export function viewOf<T>(read: Read<T>): ReadView<T> {
  if (read.data !== undefined) return { state: 'ready', data: read.data };
  if (read.isError) return { state: 'failed', error: read.error, retry: () => void read.refetch() };
  return { state: 'loading' };
}

/**
 * Several reads as one: failed when any failed (its retry reads every failed one
 * again), loading while any loads, else the data of each.
 */
export function viewOfAll<R extends Record<string, Read<unknown>>>(
  reads: R,
): ReadView<{ [K in keyof R]: NonNullable<R[K]['data']> }> {
  const views = Object.values(reads).map((r) => viewOf(r));
  const failed = views.filter((v): v is Extract<ReadView<unknown>, { state: 'failed' }> => v.state === 'failed');
  if (failed.length > 0) return { state: 'failed', error: failed[0].error, retry: () => failed.forEach((f) => f.retry()) };
  if (views.some((v) => v.state === 'loading')) return { state: 'loading' };
  const data = Object.fromEntries(Object.entries(reads).map(([k, r]) => [k, r.data]));
  return { state: 'ready', data: data as { [K in keyof R]: NonNullable<R[K]['data']> } };
}

/** True when a read failed before it ever had data; a failed refetch keeps the old data and is not one. */
export function readFailed(query: { isError: boolean; data: unknown }): boolean {
  return query.isError && query.data === undefined;
}

/**
 * Why an action cannot run yet, or null when every fact it stands on was read:
 * "Waiting for <what>…" while one loads, "Couldn't load <what>" once one failed.
 */
export function unreadReason(facts: ReadonlyArray<{ what: string; read: Read<unknown> }>): string | null {
  for (const { what, read } of facts) if (viewOf(read).state === 'failed') return `Couldn't load ${what}`;
  for (const { what, read } of facts) if (viewOf(read).state === 'loading') return `Waiting for ${what}…`;
  return null;
}

/** A read that has not answered yet: says what is being read. */
export function Loading({ what, children }: { what: string; children?: ReactNode }) {
  return (
    <p className="loading-line" role="status" data-read-state="loading">
      {children ?? `Loading ${what}…`}
    </p>
  );
}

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
    <div className="notice notice-clay" role="alert" data-read-state="failed">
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

/**
 * A section drawn from one read (or several, through `viewOfAll`): its loading
 * line, its failure block, or `children` with the data.
 */
export function ReadBlock<T>({
  read,
  what,
  loading,
  failedNote,
  children,
}: {
  read: Read<T> | ReadView<T>;
  what: string;
  /** Drawn while loading instead of the loading line (a skeleton); marked as loading. */
  loading?: ReactNode;
  /** A line under the failure, e.g. what stays off until the read succeeds. */
  failedNote?: ReactNode;
  children: (data: T) => ReactNode;
}) {
  const view = 'state' in read ? read : viewOf(read);
  if (view.state === 'ready') return <>{children(view.data)}</>;
  if (view.state === 'failed') {
    return (
      <LoadFailed what={what} error={view.error} onRetry={view.retry}>
        {failedNote}
      </LoadFailed>
    );
  }
  if (loading) {
    return (
      <div data-read-state="loading" aria-busy="true">
        <span className="visually-hidden" role="status">{`Loading ${what}…`}</span>
        {loading}
      </div>
    );
  }
  return <Loading what={what} />;
}

/**
 * A value inside a line, a tile or a count: a short "…" while loading, "Couldn't
 * load" with "Try again" once failed (what and why for screen readers and on
 * hover), else `children` with the data.
 */
export function ReadInline<T>({
  read,
  what,
  children,
}: {
  read: Read<T> | ReadView<T>;
  what: string;
  children: (data: T) => ReactNode;
}) {
  const view = 'state' in read ? read : viewOf(read);
  if (view.state === 'ready') return <>{children(view.data)}</>;
  if (view.state === 'loading') {
    return (
      <span className="read-inline" data-read-state="loading" role="status" aria-label={`Loading ${what}`}>
        …
      </span>
    );
  }
  const why = `Couldn't load ${what}: ${failureTextOrUnknown(view.error)}`;
  return (
    <span className="read-inline read-inline-failed" data-read-state="failed" role="alert" title={why}>
      <span aria-hidden="true">Couldn't load</span>
      <span className="visually-hidden">{why}</span>
      <button type="button" className="link-button read-inline-retry" onClick={view.retry}>
        Try again
      </button>
    </span>
  );
}
