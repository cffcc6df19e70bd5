// A form held against the stored values it was read from (its base). A record's
// members are the form's fields, at any depth (a board's schedule, a card of a
// list); a list or a plain value is one field. A new read takes the place of every
// field the user has not changed; changed fields stay. A save's outcome becomes
// the base. What is unsaved, and whether leaving asks, is what differs from the base.
//
// A save sends the user's changes over what is stored now. A write that takes the
// members it is given sends the changed fields (`changed`); a write that takes the
// whole record first reads it again (`fresh`, with the `reread` option) and sends
// the draft as it stands over that read. A record of a list form the store no longer
// holds goes with the read, unless the user changed it: then it stays, marked
// `removed`, and no save sends it until the user adds it again (`restore`) or lets
// it go (`discard`).
import { useCallback, useMemo, useRef, useState } from 'react';
import type { ConfirmRequest } from '../confirm/store';
import { UNSAVED_QUESTION, useLeaveGuard } from './useLeaveGuard';

type Fields = Record<string, unknown>;

const isRecord = (v: unknown): v is Fields => v !== null && typeof v === 'object' && !Array.isArray(v);
const fieldsOf = (v: unknown): Fields => (isRecord(v) ? v : {});

/** Equal texts, numbers, truth values, or lists and records of them. */
export function sameValue(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((x, i) => sameValue(x, b[i]));
  if (isRecord(a) && isRecord(b)) {
    const ka = Object.keys(a);
    return ka.length === Object.keys(b).length && ka.every((k) => k in b && sameValue(a[k], b[k]));
  }
  return false;
}

/**
 * The values as a save would send them, for telling what is unsaved: a number
 * as it is brought into range, a text trimmed. Two values a save sends alike are
 * one value.
 */
export type Normal<T> = (values: T) => T;

const asGiven = <T>(values: T): T => values;

/**
 * The fields of `draft` that differ from `base`. A field the draft does not hold
 * is no change: an entry removed from a list is removed by a call of its own.
 */
export function changedFields<T extends object>(base: T, draft: T, normal: Normal<T> = asGiven): (keyof T)[] {
  const b = normal(base) as Fields;
  const d = normal(draft) as Fields;
  return (Object.keys(draft) as (keyof T & string)[]).filter((k) => !sameValue(b[k], d[k]));
}

function merge(base: unknown, draft: unknown, incoming: unknown): unknown {
  if (isRecord(draft) && isRecord(incoming)) {
    const b = fieldsOf(base);
    const next: Fields = { ...incoming };
    for (const k of Object.keys(draft)) {
      // A field the user added stays; one the read no longer holds goes unless the user changed it.
      const value = k in b ? merge(b[k], draft[k], incoming[k]) : draft[k];
      if (value === undefined && !(k in incoming)) delete next[k];
      else next[k] = value;
    }
    return next;
  }
  return sameValue(base, draft) ? incoming : draft;
}

/**
 * The draft after a new read: every field the user left as the base had it takes
 * the read's value (or goes with it); every field the user changed or added stays,
 * as typed, even where a save would send it as the stored value.
 */
export function rebase<T extends object>(base: T, draft: T, incoming: T): T {
  return merge(base, draft, incoming) as T;
}

function settleField(base: unknown, sent: unknown, draft: unknown, stored: unknown): unknown {
  if (isRecord(draft) && isRecord(stored)) {
    const [b, s] = [fieldsOf(base), fieldsOf(sent)];
    const next: Fields = { ...draft };
    for (const k of Object.keys(stored)) next[k] = k in draft ? settleField(b[k], s[k], draft[k], stored[k]) : stored[k];
    return next;
  }
  return sameValue(draft, sent) || sameValue(draft, base) ? stored : draft;
}

/**
 * The draft after a save of `sent` (every field, or some) left `stored` in the
 * store: a field still as sent, or still as the base had it, takes the stored
 * value; a field typed on since the save began keeps what was typed.
 */
export function settle<T extends object>(base: T, draft: T, sent: Partial<T>, stored: Partial<T> = sent): T {
  return settleField(base, sent, draft, stored) as T;
}

/** `base` with the fields `part` holds, at any depth, taking their place. */
function lay(base: unknown, part: unknown): unknown {
  if (!isRecord(base) || !isRecord(part)) return part;
  const next: Fields = { ...base };
  for (const k of Object.keys(part)) next[k] = lay(base[k], part[k]);
  return next;
}

/**
 * The records (top-level fields) a read no longer holds that stay in the draft
 * because the user changed them: removed elsewhere. `before` are the ones already
 * removed; a record the read holds again is no longer one.
 */
export function removedAfter<T extends object>(base: T, before: ReadonlySet<string>, values: T, incoming: T): Set<string> {
  const gone = (k: string) => k in values && !(k in incoming);
  return new Set(Object.keys(values).filter((k) => gone(k) && (k in base || before.has(k))));
}

const without = <T extends object>(fields: T, key: string): T => {
  const next = { ...fields } as Fields;
  delete next[key];
  return next as T;
};

export interface DraftOptions<T> {
  /** How the values compare for what is unsaved (see `Normal`); as given by default. */
  normal?: Normal<T>;
  /** A save is running: leaving asks about it instead. */
  saving?: boolean;
  /** What leaving with unsaved fields asks; false where the page asks once for several forms. */
  question?: ConfirmRequest | false;
  /** Reads the record again, past any cache, as the form holds it: what `fresh` lays the draft over. */
  reread?: () => Promise<T>;
}

export interface Draft<T> {
  values: T;
  /** What the form stands on: the newest read, or what a save stored since. */
  base: T;
  /** The fields that differ from the base. */
  changed: (keyof T)[];
  dirty: boolean;
  /** Changes some fields, or all of them from the values as they are. */
  update: (patch: Partial<T> | ((values: T) => T)) => void;
  /** Puts a field back as stored. */
  revert: (field: keyof T) => void;
  /**
   * After a successful save of `sent` (all fields, or some): `stored` is what the
   * store holds now, `sent` unless a field is never read back (a password).
   */
  markSaved: (sent: Partial<T>, stored?: Partial<T>) => void;
  /** Starts over on `values` as stored (another record opened in the same form). */
  reset: (values: T) => void;
  /** Records the user changed that the store no longer holds; no save sends them. */
  removed: (keyof T & string)[];
  /**
   * Before a write of the whole record: reads it again (`reread`) and lays the
   * draft over that read. Gives the values to send, the read, and the records removed.
   */
  fresh: () => Promise<Fresh<T>>;
  /** The store answered that record `key` is gone (a write to it found nothing): as a read without it. */
  gone: (key: keyof T & string) => void;
  /** A removed record is to be added again: it stays as a new one, and a save creates it. */
  restore: (key: keyof T & string) => void;
  /** A removed record, and what was typed into it, is let go. */
  discard: (key: keyof T & string) => void;
}

export interface Fresh<T> {
  values: T;
  /** The read just taken. */
  base: T;
  removed: ReadonlySet<string>;
}

interface DraftState<T> {
  /** The read last taken in. */
  read: T | undefined;
  base: T;
  values: T;
  removed: ReadonlySet<string>;
}

const NONE: ReadonlySet<string> = new Set();

/** The draft after a read of `incoming`. */
function takeRead<T extends object>(s: DraftState<T>, incoming: T): DraftState<T> {
  const values = rebase(s.base, s.values, incoming);
  return { read: incoming, base: incoming, values, removed: removedAfter(s.base, s.removed, values, incoming) };
}

/**
 * A form over `stored` (undefined while nothing has been read). Every newer
 * `stored` is laid under the draft by `rebase` before the form draws; leaving
 * the page with unsaved fields asks first, about the running save while `saving`.
 */
export function useDraft<T extends object>(stored: T | undefined, initial: T, options: DraftOptions<T> = {}): Draft<T> {
  const [state, setState] = useState<DraftState<T>>(() => ({
    read: stored,
    base: stored ?? initial,
    values: stored ?? initial,
    removed: NONE,
  }));
  // The draft as last drawn and the latest way to read the record, for a save that awaits a read.
  const latest = useRef({ state, reread: options.reread });
  latest.current = { state, reread: options.reread };

  // A newer read lands before this draw: the form never shows the values it replaces.
  if (stored !== undefined && stored !== state.read && !sameValue(stored, state.read)) {
    setState((s) => (s.read === stored ? s : takeRead(s, stored)));
  }

  const update = useCallback(
    (patch: Partial<T> | ((values: T) => T)) =>
      setState((s) => ({ ...s, values: typeof patch === 'function' ? patch(s.values) : { ...s.values, ...patch } })),
    [],
  );
  const revert = useCallback(
    (field: keyof T) => setState((s) => ({ ...s, values: { ...s.values, [field]: s.base[field] } })),
    [],
  );
  const markSaved = useCallback(
    (sent: Partial<T>, kept: Partial<T> = sent) =>
      setState((s) => ({
        ...s,
        base: lay(s.base, kept) as T,
        values: settle(s.base, s.values, sent, kept),
      })),
    [],
  );
  const reset = useCallback((values: T) => setState((s) => ({ ...s, base: values, values, removed: NONE })), []);

  const fresh = useCallback(async (): Promise<Fresh<T>> => {
    const { reread } = latest.current;
    if (!reread) throw new Error('This form has no way to read its record again');
    const incoming = await reread();
    const now = latest.current.state;
    // The form's own read stays as it was: it follows the cache, which catches up with this read.
    const after = (s: DraftState<T>) => ({ ...takeRead(s, incoming), read: s.read });
    const next = sameValue(incoming, now.base) ? now : after(now);
    if (next !== now) setState((s) => (s === now ? next : after(s)));
    return { values: next.values, base: next.base, removed: next.removed };
  }, []);
  // The read stays as taken: the next one tells whether the record is back.
  const gone = useCallback(
    (key: string) => setState((s) => ({ ...takeRead(s, without(s.base, key)), read: s.read })),
    [],
  );
  const restore = useCallback(
    (key: string) => setState((s) => ({ ...s, removed: new Set([...s.removed].filter((k) => k !== key)) })),
    [],
  );
  const discard = useCallback(
    (key: string) =>
      setState((s) => ({ ...s, values: without(s.values, key), removed: new Set([...s.removed].filter((k) => k !== key)) })),
    [],
  );

  const changed = changedFields(state.base, state.values, options.normal);
  const dirty = changed.length > 0;
  const removed = useMemo(() => [...state.removed] as (keyof T & string)[], [state.removed]);
  useLeaveGuard(dirty && options.question !== false, options.question || UNSAVED_QUESTION, options.saving);
  return {
    values: state.values,
    base: state.base,
    changed,
    dirty,
    update,
    revert,
    markSaved,
    reset,
    removed,
    fresh,
    gone,
    restore,
    discard,
  };
}

type Keyed<T> = Record<string, T>;

export interface OpenDraftOptions<R, T> extends Omit<DraftOptions<T>, 'reread'> {
  /** Reads the list again, past any cache: what `fresh` lays the open record over. */
  reread?: () => Promise<readonly R[]>;
  /** The list leaves records out (a search, a page): a record it does not hold may still be stored. */
  partial?: boolean;
}

/**
 * One record of a list open in a form at a time (an entry's edit form, a dialog):
 * a list form that holds one record. The form stands on the newest read of that
 * record; `records` is undefined while the list is not read (a read still loading
 * or failing tells nothing about the record). `open` starts the form over on a
 * record; `close` closes it, or only while `id` is the one open. A record removed
 * elsewhere closes the form unless the user changed it: then it stays open,
 * `removed`, until added again (`restore`, and `isNew` until a save creates it) or
 * let go (`discard`).
 */
export function useOpenDraft<R extends { id: string | number }, T extends object>(
  records: readonly R[] | undefined,
  formOf: (record: R) => T,
  initial: T,
  { reread, normal, partial = false, ...options }: OpenDraftOptions<R, T> = {},
) {
  const [openId, setOpenId] = useState<string | null>(null);
  const found = openId === null || records === undefined ? undefined : records.find((r) => String(r.id) === openId);
  // The record as last read, drawn where it stood while it is gone.
  const lastSeen = useRef<R | undefined>(undefined);
  if (found) lastSeen.current = found;
  const latest = useRef({ formOf, openId });
  latest.current = { formOf, openId };

  const keyedOf = useCallback((list: readonly R[], id: string | null): Keyed<T> => {
    const r = id === null ? undefined : list.find((x) => String(x.id) === id);
    return r && id !== null ? { [id]: latest.current.formOf(r) } : {};
  }, []);
  const stored = openId === null || records === undefined ? undefined : found ? { [openId]: formOf(found) } : partial ? undefined : {};
  const keyedNormal = useMemo(
    () => (normal ? (all: Keyed<T>) => Object.fromEntries(Object.entries(all).map(([k, v]) => [k, normal(v)])) : undefined),
    [normal],
  );
  const draft = useDraft<Keyed<T>>(stored, {}, {
    ...options,
    normal: keyedNormal,
    reread: reread && (async () => keyedOf(await reread(), latest.current.openId)),
  });

  // A record gone elsewhere untouched leaves the draft, and the form closes.
  const shown = openId !== null && openId in draft.values ? openId : null;
  if (openId !== null && shown === null) setOpenId(null);
  const { reset, update: updateAll, markSaved: markAll, fresh: freshAll, gone: goneAll, restore: restoreAll, discard: discardAll } = draft;
  const open = useCallback(
    (r: R) => {
      lastSeen.current = r;
      reset({ [String(r.id)]: latest.current.formOf(r) });
      setOpenId(String(r.id));
    },
    [reset],
  );
  const close = useCallback(
    (id?: string | number) => {
      const now = latest.current.openId;
      if (now === null || (id !== undefined && now !== String(id))) return;
      reset({});
      setOpenId(null);
    },
    [reset],
  );
  const update = useCallback(
    (patch: Partial<T> | ((values: T) => T)) =>
      updateAll((all) => {
        const id = latest.current.openId;
        if (id === null || !(id in all)) return all;
        return { ...all, [id]: typeof patch === 'function' ? patch(all[id]) : { ...all[id], ...patch } };
      }),
    [updateAll],
  );
  const markSaved = useCallback(
    (sent: Partial<T>, kept: Partial<T> = sent) => {
      const id = latest.current.openId;
      if (id !== null) markAll({ [id]: sent } as Keyed<T>, { [id]: kept } as Keyed<T>);
    },
    [markAll],
  );
  const fresh = useCallback(async () => {
    const id = latest.current.openId;
    const { values, removed } = await freshAll();
    return { values: id === null ? undefined : values[id], removed: id !== null && removed.has(id) };
  }, [freshAll]);
  const onOpen = (f: (key: string) => void) => () => {
    const id = latest.current.openId;
    if (id !== null) f(id);
  };

  const values = shown === null ? initial : draft.values[shown];
  const base = shown !== null && shown in draft.base ? draft.base[shown] : initial;
  const removed = shown !== null && draft.removed.includes(shown);
  const isNew = shown !== null && !removed && !(shown in draft.base);
  const changed = shown === null ? [] : isNew || removed ? (Object.keys(values) as (keyof T)[]) : changedFields(base, values, normal);
  return {
    values,
    base,
    changed,
    dirty: changed.length > 0,
    update,
    markSaved,
    openId: shown,
    /** The open record as last read: while it is removed, the form stands where it stood. */
    record: shown === null ? undefined : (found ?? lastSeen.current),
    open,
    close,
    removed,
    isNew,
    fresh,
    gone: onOpen(goneAll),
    restore: onOpen(restoreAll),
    discard: onOpen((id) => {
      discardAll(id);
      close(id);
    }),
  };
}

/**
 * The order of a list as read, with the records it no longer holds that a form
 * keeps (`kept`) back where they stood: each after the record that last stood
 * before it (`before`, by key), or first. Kept records without a place (added
 * here) are left to the caller.
 */
export function placeKept(order: readonly string[], kept: readonly string[], before: ReadonlyMap<string, string | null>): string[] {
  const out = [...order];
  let waiting = kept.filter((k) => !out.includes(k) && before.has(k));
  /** The record to stand after: the nearest one before `key` still listed, a kept one still waiting, or none. */
  const anchor = (key: string): string | null => {
    const seen = new Set([key]);
    let prev = before.get(key) ?? null;
    while (prev !== null && !out.includes(prev) && !waiting.includes(prev) && !seen.has(prev)) {
      seen.add(prev);
      prev = before.get(prev) ?? null;
    }
    return prev !== null && seen.has(prev) ? null : prev;
  };
  while (waiting.length > 0) {
    // Each round places the kept records whose anchor is placed; a kept anchor goes first.
    const ready = waiting.filter((k) => {
      const a = anchor(k);
      return a === null || out.includes(a);
    });
    const placing = ready.length > 0 ? ready : waiting.slice(0, 1);
    for (const key of placing) {
      const a = anchor(key);
      out.splice(a !== null && out.includes(a) ? out.indexOf(a) + 1 : 0, 0, key);
    }
    waiting = waiting.filter((k) => !placing.includes(k));
  }
  return out;
}

/** `placeKept` over the orders a list was read in: where each record last stood is remembered. */
export function useKeptPlaces(order: readonly string[] | undefined, kept: readonly string[]): string[] {
  const before = useRef(new Map<string, string | null>());
  const seenOrder = useRef<readonly string[] | undefined>(undefined);
  if (order && order !== seenOrder.current) {
    seenOrder.current = order;
    order.forEach((key, i) => before.current.set(key, i === 0 ? null : order[i - 1]));
  }
  return placeKept(order ?? [], kept, before.current);
}
