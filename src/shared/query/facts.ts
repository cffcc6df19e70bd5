// What an action, a value or a part stands on: facts, each a read with what it is.
// Unread facts make it wait ("Waiting for <what>…", "Couldn't load <what>"); facts
// kept after a failed re-read count as read and make it say it may be out of date.
import { asView, hasData, viewOfAll, type KeptView, type Read, type ReadView } from './reads';

/** A fact something stands on: what it is, as in "Couldn't load <what>", and its read. */
export interface Fact {
  what: string;
  read: Read<unknown> | ReadView<unknown>;
}

/** The first fact that was not read, a failed one before a loading one; null once every one was read. */
export function firstUnread(facts: ReadonlyArray<Fact>): { what: string; view: UnreadView } | null {
  const views = facts.map(({ what, read }) => ({ what, view: asView(read) }));
  for (const state of ['failed', 'loading'] as const) {
    const found = views.find((f) => f.view.state === state);
    if (found && !hasData(found.view)) return { what: found.what, view: found.view };
  }
  return null;
}

/** A view without data: loading, or failed before it had any. */
export type UnreadView = Extract<ReadView<unknown>, { state: 'loading' | 'failed' }>;

/**
 * Why an action cannot run yet, or null when every fact it stands on was read:
 * "Waiting for <what>…" while one loads, "Couldn't load <what>" once one failed.
 * A fact kept from an earlier read was read.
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

/** The facts, a fact named twice counted once. */
const distinct = (facts: ReadonlyArray<Fact>): Map<string, Fact['read']> => new Map(facts.map((f) => [f.what, f.read]));

/** What waits on `facts`, or null once every one was read; a fact named twice counts once. */
export function waitingOn(facts: ReadonlyArray<Fact>): Waiting | null {
  const unread = firstUnread(facts);
  if (!unread) return null;
  const reads = distinct(facts);
  return {
    facts: [...reads].filter(([, read]) => !hasData(asView(read))).map(([what, read]) => ({ what, read })),
    view: viewOfAll(Object.fromEntries(reads)),
    what: unread.what,
    reason: unread.view.state === 'failed' ? `Couldn't load ${unread.what}` : `Waiting for ${unread.what}…`,
  };
}

/** Facts kept from earlier reads whose latest re-reads failed: as one kept view, what the first of them is, and what that means. */
export interface Kept {
  facts: Fact[];
  view: KeptView<unknown>;
  what: string;
  reason: string;
}

/** The facts of `facts` kept after a failed re-read, as one; null when none is. A fact named twice counts once. */
export function keptOn(facts: ReadonlyArray<Fact>): Kept | null {
  const kept = [...distinct(facts)].filter(([, read]) => asView(read).state === 'kept');
  if (kept.length === 0) return null;
  const view = viewOfAll(Object.fromEntries(kept)) as KeptView<unknown>;
  const what = joinWhats(kept.map(([w]) => w));
  return { facts: kept.map(([w, read]) => ({ what: w, read })), view, what, reason: `May be out of date: couldn't refresh ${what}` };
}

/** "a", "a and b", "a, b and c". */
function joinWhats(whats: readonly string[]): string {
  return whats.length <= 1 ? whats.join('') : `${whats.slice(0, -1).join(', ')} and ${whats[whats.length - 1]}`;
}

/**
 * What `facts` leave unsure: the unread ones while any is (see `waitingOn`), else
 * the kept ones (see `keptOn`); null once every one is read and fresh.
 */
export function unsureOf(facts: ReadonlyArray<Fact>): Waiting | Kept | null {
  return waitingOn(facts) ?? keptOn(facts);
}

