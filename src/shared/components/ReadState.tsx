// What a read has to show: that it is loading, that it failed (what, why, and
// "Try again"), its data, or the data of an earlier read whose latest re-read
// failed, marked so (what, since when, why, and "Try again"). Screens draw from
// this and nothing else, so a read that has not answered never shows as a zero,
// an empty list or an all-clear, and data that could not be refreshed never
// passes for fresh.
import type { ReactNode } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { failureTextOrUnknown } from '../api/errorText';
import { rereadFailedQueries } from '../query/client';
import { keptOn, type Fact } from '../query/facts';
import { asView, viewOf, type KeptView, type Read, type ReadView } from '../query/reads';
import { useHour12 } from '../stores/clock';
import { asOfText, keptSentence } from './keptText';
import './readState.css';

export {
  asView,
  dataOf,
  hasData,
  mapView,
  readFailed,
  readMark,
  viewOf,
  viewOfAll,
  type KeptView,
  type Read,
  type ReadView,
} from '../query/reads';
export { firstUnread, keptOn, unreadReason, unsureOf, waitingOn, type Fact, type Kept, type Waiting } from '../query/facts';

/** A read that has not answered yet: says what is being read. */
export function Loading({ what, children, className }: { what: string; children?: ReactNode; className?: string }) {
  return (
    <p className={className ?? 'loading-line'} role="status" data-read-state="loading">
      {children ?? `Loading ${what}…`}
    </p>
  );
}

/**
 * "Try again" on a failed read: reads it again with `onRetry`, and with it every
 * other read that failed, so one press mends the whole screen.
 */
export function TryAgain({ onRetry, className = 'button' }: { onRetry: () => void; className?: string }) {
  const client = useQueryClient();
  const press = () => {
    void rereadFailedQueries(client);
    onRetry();
  };
  return (
    <button type="button" className={className} onClick={press}>
      Try again
    </button>
  );
}

/** What the mark of kept data says: "as of <time>", and the whole sentence with the reason. */
function useKeptWords(what: string, view: KeptView<unknown>): { asOf: string; sentence: string } {
  const asOf = asOfText(view.since, new Date(), useHour12());
  return { asOf, sentence: keptSentence(what, view.error, asOf) };
}

/**
 * The mark over a part drawn from kept data: what could not be refreshed, since
 * when and why, with "Try again", which reads again every read that failed.
 */
export function KeptNote({ what, view }: { what: string; view: KeptView<unknown> }) {
  const { sentence } = useKeptWords(what, view);
  return (
    <div className="kept-note" role="status" data-read-state="kept">
      <p className="kept-note-text">{sentence}</p>
      <TryAgain className="link-button kept-retry" onRetry={view.retry} />
    </div>
  );
}

/** The mark over a part drawn from `facts`, for those kept after a failed re-read, as one; nothing when none is. */
export function KeptFacts({ facts }: { facts: readonly Fact[] }) {
  const kept = keptOn(facts);
  return kept ? <KeptNote what={kept.what} view={kept.view} /> : null;
}

/** The tag of a status drawn from `facts` (a banner's), for those kept after a failed re-read, as one; nothing when none is. */
export function KeptFactsTag({ facts }: { facts: readonly Fact[] }) {
  const kept = keptOn(facts);
  return kept ? <KeptTag status what={kept.what} view={kept.view} /> : null;
}

/**
 * The mark beside a value drawn from kept data: "as of <time>" (a status an
 * action stands on says it may be out of date), the reason on hover and for
 * screen readers, and "Try again" unless a mark nearby offers it (`quiet`).
 */
export function KeptTag({
  what,
  view,
  quiet = false,
  status = false,
}: {
  what: string;
  view: KeptView<unknown>;
  quiet?: boolean;
  status?: boolean;
}) {
  const { asOf, sentence } = useKeptWords(what, view);
  return (
    <span className="kept-tag" data-read-state="kept" title={sentence}>
      <span aria-hidden="true">{status ? `may be out of date · ${asOf}` : asOf}</span>
      <span className="visually-hidden">{status ? `May be out of date. ${sentence}` : sentence}</span>
      {!quiet && <TryAgain className="link-button kept-retry" onRetry={view.retry} />}
    </span>
  );
}

/** Grey cards standing in for a list that is loading. */
export function LoadingCards({ what, count, className }: { what: string; count: number; className?: string }) {
  return (
    <div className="card-stack" role="status" aria-label={`Loading ${what}`} data-read-state="loading">
      {Array.from({ length: count }, (_, i) => (
        <div key={i} className={`skeleton-card${className ? ` ${className}` : ''}`} />
      ))}
    </div>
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
  title,
  children,
}: {
  /** What was being read, as in "Couldn't load <what>". */
  what: string;
  error: unknown;
  onRetry: () => void;
  /** The screen's own words for the failure, in place of "Couldn't load <what>"; the reason follows them. */
  title?: string;
  /** A line under the title, e.g. what stays off until the read succeeds. */
  children?: ReactNode;
}) {
  return (
    <div className="notice notice-clay" role="alert" data-read-state="failed">
      <div>
        {title ? (
          <>
            <p className="notice-title">{title}</p>
            <p className="notice-text">
              {what[0].toUpperCase() + what.slice(1)}: {failureTextOrUnknown(error)}
            </p>
          </>
        ) : (
          <p className="notice-title">
            Couldn't load {what}: {failureTextOrUnknown(error)}
          </p>
        )}
        {children && <p className="notice-text">{children}</p>}
      </div>
      <TryAgain onRetry={onRetry} />
    </div>
  );
}

/**
 * The failure block of a query that failed before it ever had data, the mark of
 * one whose data is kept after a failed re-read, else nothing.
 */
export function QueryFailed({
  what,
  query,
  children,
}: {
  what: string;
  query: Read<unknown>;
  children?: ReactNode;
}) {
  const view = viewOf(query);
  if (view.state === 'kept') return <KeptNote what={what} view={view} />;
  if (view.state !== 'failed') return null;
  return (
    <LoadFailed what={what} error={view.error} onRetry={view.retry}>
      {children}
    </LoadFailed>
  );
}

/**
 * A section drawn from one read (or several, through `viewOfAll`): its loading
 * line, its failure block, or `children` with the data, under the mark of kept
 * data when its latest re-read failed.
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
  const view = asView(read);
  if (view.state === 'ready') return <>{children(view.data)}</>;
  if (view.state === 'kept') {
    return (
      <>
        <KeptNote what={what} view={view} />
        {children(view.data)}
      </>
    );
  }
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
 * hover), else `children` with the data, tagged "as of <time>" when kept after a
 * failed re-read.
 */
export function ReadInline<T>({
  read,
  what,
  quiet = false,
  status = false,
  untagged = false,
  children,
}: {
  read: Read<T> | ReadView<T>;
  what: string;
  /**
   * A failure said and offered again nearby (the section's own block): only a dash
   * here, hidden from screen readers; kept data gets its tag without "Try again".
   */
  quiet?: boolean;
  /** A status an action stands on: kept, its tag says it may be out of date. */
  status?: boolean;
  /** Kept data tagged nearby already (a tile's value over its caption): no tag of its own. */
  untagged?: boolean;
  children: (data: T) => ReactNode;
}) {
  const view = asView(read);
  if (view.state === 'ready') return <>{children(view.data)}</>;
  if (view.state === 'kept') {
    if (untagged) return <>{children(view.data)}</>;
    return (
      <>
        {children(view.data)} <KeptTag what={what} view={view} quiet={quiet} status={status} />
      </>
    );
  }
  if (view.state === 'loading') {
    return (
      <span className="read-inline" data-read-state="loading" role="status" aria-label={`Loading ${what}`}>
        …
      </span>
    );
  }
  const why = `Couldn't load ${what}: ${failureTextOrUnknown(view.error)}`;
  if (quiet) {
    // The block nearby says it to screen readers too; here only a dash, with the reason on hover.
    return (
      <span className="read-inline" data-read-state="failed" title={why} aria-hidden="true">
        —
      </span>
    );
  }
  return (
    <span className="read-inline read-inline-failed" data-read-state="failed" role="alert" title={why}>
      <span aria-hidden="true">Couldn't load</span>
      <span className="visually-hidden">{why}</span>
      <TryAgain className="link-button read-inline-retry" onRetry={view.retry} />
    </span>
  );
}
