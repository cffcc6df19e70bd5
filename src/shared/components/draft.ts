// A form held against the stored values it was read from (its base). A record's
// members are the form's fields, at any depth (a board's schedule, a card of a
// list); a list or a plain value is one field. A new read takes the place of every
// field the user has not changed; changed fields stay. A save's outcome becomes
// the base. What is unsaved, and whether leaving asks, is what differs from the base.
import { useCallback, useRef, useState } from 'react';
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

export interface DraftOptions<T> {
  /** How the values compare for what is unsaved (see `Normal`); as given by default. */
  normal?: Normal<T>;
  /** A save is running: leaving asks about it instead. */
  saving?: boolean;
  /** What leaving with unsaved fields asks; false where the page asks once for several forms. */
  question?: ConfirmRequest | false;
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
}

interface DraftState<T> {
  /** The read last taken in. */
  read: T | undefined;
  base: T;
  values: T;
}

/**
 * A form over `stored` (undefined while nothing has been read). Every newer
 * `stored` is laid under the draft by `rebase` before the form draws; leaving
 * the page with unsaved fields asks first, about the running save while `saving`.
 */
export function useDraft<T extends object>(stored: T | undefined, initial: T, options: DraftOptions<T> = {}): Draft<T> {
  const [state, setState] = useState<DraftState<T>>(() => ({ read: stored, base: stored ?? initial, values: stored ?? initial }));

  // A newer read lands before this draw: the form never shows the values it replaces.
  if (stored !== undefined && stored !== state.read && !sameValue(stored, state.read)) {
    setState((s) =>
      s.read === stored ? s : { read: stored, base: stored, values: rebase(s.base, s.values, stored) },
    );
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
  const reset = useCallback((values: T) => setState((s) => ({ ...s, base: values, values })), []);

  const changed = changedFields(state.base, state.values, options.normal);
  const dirty = changed.length > 0;
  useLeaveGuard(dirty && options.question !== false, options.question || UNSAVED_QUESTION, options.saving);
  return { values: state.values, base: state.base, changed, dirty, update, revert, markSaved, reset };
}

/**
 * One record of a list open in a form at a time (an entry's edit form): the form
 * stands on the newest read of that record. `open` starts the form over on a
 * record; `close` closes it, or only while `id` is the one open.
 */
export function useOpenDraft<R extends { id: string }, T extends object>(
  records: readonly R[],
  formOf: (record: R) => T,
  initial: T,
  options: DraftOptions<T> = {},
) {
  const [openId, setOpenId] = useState<string | null>(null);
  const record = openId === null ? undefined : records.find((r) => r.id === openId);
  const draft = useDraft(record && formOf(record), initial, options);
  const latestForm = useRef(formOf);
  latestForm.current = formOf;
  const { reset } = draft;
  const open = useCallback(
    (r: R) => {
      reset(latestForm.current(r));
      setOpenId(r.id);
    },
    [reset],
  );
  const close = useCallback((id?: string) => setOpenId((now) => (id === undefined || now === id ? null : now)), []);
  return { ...draft, openId, open, close };
}
