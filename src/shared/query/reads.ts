// A read as the screen draws it: loading, failed before it had data, its data,
// or the data of an earlier read kept after its latest re-read failed.
// The components that draw each state live in components/ReadState.

/** A read as a query gives it. */
export interface Read<T> {
  data: T | undefined;
  isError: boolean;
  error: unknown;
  refetch: () => unknown;
  /** When the data was read, in milliseconds since the epoch; 0 or absent when not known. */
  dataUpdatedAt?: number;
}

/**
 * What the screen draws for a read. Kept: the data of an earlier read whose latest
 * re-read failed, drawn as last read and marked so, with the reason, since when
 * (`since`, null when not known) and the way to read it again.
 */
export type ReadView<T> =
  | { state: 'loading' }
  | { state: 'failed'; error: unknown; retry: () => void }
  | { state: 'ready'; data: T }
  | KeptView<T>;

export type KeptView<T> = { state: 'kept'; data: T; error: unknown; since: number | null; retry: () => void };

export function viewOf<T>(read: Read<T>): ReadView<T> {
  const retry = () => void read.refetch();
  if (read.data !== undefined) {
    if (!read.isError) return { state: 'ready', data: read.data };
    return { state: 'kept', data: read.data, error: read.error, since: read.dataUpdatedAt || null, retry };
  }
  if (read.isError) return { state: 'failed', error: read.error, retry };
  return { state: 'loading' };
}

/** Whether a view holds data to draw: ready, or kept from an earlier read. */
export const hasData = <T,>(view: ReadView<T>): view is Extract<ReadView<T>, { data: T }> =>
  view.state === 'ready' || view.state === 'kept';

/** The data a view holds, ready or kept; undefined while loading or failed. */
export const dataOf = <T,>(view: ReadView<T>): T | undefined => (hasData(view) ? view.data : undefined);

/** A view with its data turned into another value; loading and failed stay as they are, a kept one stays kept. */
export function mapView<T, U>(view: ReadView<T>, f: (data: T) => U): ReadView<U> {
  return hasData(view) ? { ...view, data: f(view.data) } : view;
}

/** The data a read or a view holds once ready. */
export type DataOf<X> = [X] extends [Read<infer T>] ? NonNullable<T> : [X] extends [ReadView<infer T>] ? T : never;

/**
 * Several reads as one: failed when any failed (its retry reads every failed one
 * again), loading while any loads, kept when any was kept (since the oldest of
 * them; its retry reads every kept one again), else ready; the data of each once
 * all have data.
 */
export function viewOfAll<R extends Record<string, Read<unknown> | ReadView<unknown>>>(
  reads: R,
): ReadView<{ [K in keyof R]: DataOf<R[K]> }> {
  const views = Object.entries(reads).map(([k, r]) => [k, asView(r)] as const);
  const failed = views.flatMap(([, v]) => (v.state === 'failed' ? [v] : []));
  if (failed.length > 0) return { state: 'failed', error: failed[0].error, retry: () => failed.forEach((f) => f.retry()) };
  if (views.some(([, v]) => v.state === 'loading')) return { state: 'loading' };
  const data = Object.fromEntries(views.map(([k, v]) => [k, dataOf(v)])) as { [K in keyof R]: DataOf<R[K]> };
  const kept = views.flatMap(([, v]) => (v.state === 'kept' ? [v] : []));
  if (kept.length === 0) return { state: 'ready', data };
  return { state: 'kept', data, error: kept[0].error, since: oldest(kept.map((k) => k.since)), retry: () => kept.forEach((k) => k.retry()) };
}

/** The earliest of the known times; null when none is known. */
const oldest = (times: ReadonlyArray<number | null>): number | null =>
  times.reduce<number | null>((a, t) => (t === null ? a : a === null ? t : Math.min(a, t)), null);

/** True when a read failed before it ever had data; a failed refetch keeps the old data and is not one. */
export function readFailed(query: { isError: boolean; data: unknown }): boolean {
  return query.isError && query.data === undefined;
}

export const asView = <T,>(read: Read<T> | ReadView<T>): ReadView<T> => ('state' in read ? read : viewOf(read));

/**
 * Marks an element drawn from a read that has no data (a button whose label or
 * whose action stands on it), so its stand-in text is known for what it is. Kept
 * data is drawn as last read; its own mark says so (components/ReadState).
 */
export function readMark(view: ReadView<unknown>): { 'data-read-state'?: 'unread'; 'aria-busy'?: true } {
  if (view.state === 'loading') return { 'data-read-state': 'unread', 'aria-busy': true };
  if (view.state === 'failed') return { 'data-read-state': 'unread' };
  return {};
}
