// A read as the screen draws it: loading, failed before it had data, or its data.
// The components that draw each state live in components/ReadState.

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

/** A view with its data turned into another value; loading and failed stay as they are. */
export function mapView<T, U>(view: ReadView<T>, f: (data: T) => U): ReadView<U> {
  return view.state === 'ready' ? { state: 'ready', data: f(view.data) } : view;
}

/** The data a read or a view holds once ready. */
export type DataOf<X> = X extends Read<infer T> ? NonNullable<T> : X extends ReadView<infer T> ? T : never;

/**
 * Several reads as one: failed when any failed (its retry reads every failed one
 * again), loading while any loads, else the data of each.
 */
export function viewOfAll<R extends Record<string, Read<unknown> | ReadView<unknown>>>(
  reads: R,
): ReadView<{ [K in keyof R]: DataOf<R[K]> }> {
  const views = Object.entries(reads).map(([k, r]) => [k, asView(r)] as const);
  const failed = views.flatMap(([, v]) => (v.state === 'failed' ? [v] : []));
  if (failed.length > 0) return { state: 'failed', error: failed[0].error, retry: () => failed.forEach((f) => f.retry()) };
  if (views.some(([, v]) => v.state === 'loading')) return { state: 'loading' };
  const data = Object.fromEntries(views.map(([k, v]) => [k, v.state === 'ready' ? v.data : undefined]));
  return { state: 'ready', data: data as { [K in keyof R]: DataOf<R[K]> } };
}

/** True when a read failed before it ever had data; a failed refetch keeps the old data and is not one. */
export function readFailed(query: { isError: boolean; data: unknown }): boolean {
  return query.isError && query.data === undefined;
}

/** A fact something stands on: what it is, as in "Couldn't load <what>", and its read. */
export interface Fact {
  what: string;
  read: Read<unknown> | ReadView<unknown>;
}

/** The first fact that was not read, a failed one before a loading one; null once every one was read. */
export function firstUnread(facts: ReadonlyArray<Fact>): { what: string; view: Exclude<ReadView<unknown>, { state: 'ready' }> } | null {
  const views = facts.map(({ what, read }) => ({ what, view: asView(read) }));
  for (const state of ['failed', 'loading'] as const) {
    const found = views.find((f) => f.view.state === state);
    if (found && found.view.state !== 'ready') return { what: found.what, view: found.view };
  }
  return null;
}

/**
 * Why an action cannot run yet, or null when every fact it stands on was read:
 * "Waiting for <what>…" while one loads, "Couldn't load <what>" once one failed.
 */
export function unreadReason(facts: ReadonlyArray<Fact>): string | null {
  return waitingOn(facts)?.reason ?? null;
}

/** Facts something waits on: the unread ones, as one read, what the first of them is, and why it waits. */
export interface Waiting {
  facts: Fact[];
  view: ReadView<unknown>;
  what: string;
  reason: string;
}

/** What waits on `facts`, or null once every one was read; a fact named twice counts once. */
export function waitingOn(facts: ReadonlyArray<Fact>): Waiting | null {
  const unread = firstUnread(facts);
  if (!unread) return null;
  const reads = new Map(facts.map((f) => [f.what, f.read]));
  return {
    facts: [...reads].filter(([, read]) => asView(read).state !== 'ready').map(([what, read]) => ({ what, read })),
    view: viewOfAll(Object.fromEntries(reads)),
    what: unread.what,
    reason: unread.view.state === 'failed' ? `Couldn't load ${unread.what}` : `Waiting for ${unread.what}…`,
  };
}

export const asView = <T,>(read: Read<T> | ReadView<T>): ReadView<T> => ('state' in read ? read : viewOf(read));

/**
 * Marks an element drawn from a read that has no data (a button whose label or
 * whose action stands on it), so its stand-in text is known for what it is.
 */
export function readMark(view: ReadView<unknown>): { 'data-read-state'?: 'unread'; 'aria-busy'?: true } {
  if (view.state === 'loading') return { 'data-read-state': 'unread', 'aria-busy': true };
  if (view.state === 'failed') return { 'data-read-state': 'unread' };
  return {};
}
