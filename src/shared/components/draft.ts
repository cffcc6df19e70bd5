// A form held against the stored values it was read from. A new read takes
// the place of every field the user has not changed; changed fields stay.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useLeaveGuard } from './useLeaveGuard';

/** Equal texts, numbers, truth values, or lists and records of them. */
export function sameValue(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((x, i) => sameValue(x, b[i]));
  if (a && b && typeof a === 'object' && typeof b === 'object' && !Array.isArray(a) && !Array.isArray(b)) {
    const ka = Object.keys(a);
    const kb = Object.keys(b);
    return (
      ka.length === kb.length &&
      ka.every((k) => sameValue((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]))
    );
  }
  return false;
}

/** The fields of `draft` that differ from `base`. */
export function changedFields<T extends object>(base: T, draft: T): (keyof T)[] {
  return (Object.keys(draft) as (keyof T)[]).filter((k) => !sameValue(base[k], draft[k]));
}

/** The draft after a new read: unchanged fields take the read's values. */
export function rebase<T extends object>(base: T, draft: T, incoming: T): T {
  const changed = new Set(changedFields(base, draft));
  const next = { ...incoming };
  for (const k of changed) next[k] = draft[k];
  return next;
}

export interface Draft<T> {
  values: T;
  dirty: boolean;
  /** Changes some fields. */
  update: (patch: Partial<T>) => void;
  /** After a successful save of `saved`: those values count as stored. */
  markSaved: (saved: T) => void;
}

/**
 * A form over `stored` (undefined while nothing has been read). Every new
 * `stored` object is laid under the draft by `rebase`; leaving the page with
 * unsaved fields asks first, about the running save while `saving`.
 */
export function useDraft<T extends object>(stored: T | undefined, initial: T, saving = false): Draft<T> {
  const [state, setState] = useState(() => ({ base: stored ?? initial, values: stored ?? initial }));
  const seen = useRef(stored);

  useEffect(() => {
    if (stored === undefined || stored === seen.current) return;
    seen.current = stored;
    setState((s) => ({ base: stored, values: rebase(s.base, s.values, stored) }));
  }, [stored]);

  const update = useCallback((patch: Partial<T>) => setState((s) => ({ ...s, values: { ...s.values, ...patch } })), []);
  const markSaved = useCallback((saved: T) => setState((s) => ({ ...s, base: saved })), []);

  const dirty = changedFields(state.base, state.values).length > 0;
  useLeaveGuard(dirty, undefined, saving);
  return { values: state.values, dirty, update, markSaved };
}
