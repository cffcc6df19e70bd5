// The card lists (work history, education, certifications, projects): the cards
// of the form over the stored list, the save walk and its messages.
import { sameValue } from '../../../shared/components/draft';
import { countOf } from '../../../shared/domain/countText';

export interface CardEntry<V> {
  /** Stable key: the stored id, or "tmp-…" for an entry not yet saved. */
  key: string;
  /** Stored id, or null while unsaved. */
  id: string | null;
  /** A saved entry changed since it was read. */
  edited: boolean;
  /** Changed here and removed elsewhere: kept, never saved unless added again. */
  removed: boolean;
  values: V;
}

export interface StoredEntry<V> {
  id: string;
  values: V;
}

let lastTemp = 0;
/** "tmp-" and the time in milliseconds, never the same twice. */
export function tempKey(now = Date.now()): string {
  lastTemp = Math.max(now, lastTemp + 1);
  return `tmp-${lastTemp}`;
}

/** The list's form: each card's fields by its key. */
export type Cards<V> = Record<string, V>;

/** The stored entries as the form holds them, by id. */
export const storedCards = <V>(stored: readonly StoredEntry<V>[]): Cards<V> => Object.fromEntries(stored.map((s) => [s.id, s.values]));

/**
 * The cards as the page shows them, in `order` (the stored order, with records
 * removed elsewhere where they stood), then the ones added here. A card the store
 * does not hold is unsaved, unless it is one the user changed that was removed
 * elsewhere; a stored one is edited while its fields differ from what is stored.
 */
export function cardsOf<V>(
  order: readonly string[],
  values: Readonly<Cards<V>>,
  base: Readonly<Cards<V>>,
  changed: ReadonlySet<string>,
  removed: ReadonlySet<string> = new Set(),
): CardEntry<V>[] {
  const listed = [...new Set(order)].filter((key) => key in values);
  const added = Object.keys(values).filter((key) => !listed.includes(key));
  return [...listed, ...added].map((key) => {
    const id = key in base ? key : null;
    return { key, id, edited: id !== null && changed.has(key), removed: removed.has(key), values: values[key] };
  });
}

export interface WalkOps<V> {
  /** Creates an entry; resolves to its id, or null when the answer names none. */
  create: (values: V) => Promise<string | null>;
  update: (id: string, values: V) => Promise<unknown>;
  /** The stored list, read afresh. */
  list: () => Promise<StoredEntry<V>[]>;
  /** Whether a stored entry is the one just sent. */
  same: (sent: V, stored: V) => boolean;
  /** Whether a failed update found the entry removed elsewhere. */
  gone: (error: unknown) => boolean;
}

export interface WalkResult<V> {
  entries: CardEntry<V>[];
  added: number;
  updated: number;
  failed: number;
  /** Keys of the entries an update found removed elsewhere: not saved, the walk goes on. */
  gone: string[];
  /** A call that failed outright and stopped the walk. */
  error: unknown;
}

/**
 * Saves the list in order, one call at a time. A create whose answer names no
 * id is looked up in the list read back, so that it is never created twice;
 * when it is not there it stays unsaved and counts as failed.
 */
export async function saveWalk<V>(entries: readonly CardEntry<V>[], ops: WalkOps<V>): Promise<WalkResult<V>> {
  const out = entries.map((e) => ({ ...e }));
  const known = new Set(out.flatMap((e) => (e.id === null ? [] : [e.id])));
  const result: WalkResult<V> = { entries: out, added: 0, updated: 0, failed: 0, gone: [], error: null };
  for (const entry of out) {
    try {
      if (entry.id === null) {
        let id = await ops.create(entry.values);
        if (id === null) {
          const found = (await ops.list()).find((s) => !known.has(s.id) && ops.same(entry.values, s.values));
          id = found?.id ?? null;
        }
        if (id === null) {
          result.failed++;
          continue;
        }
        known.add(id);
        entry.id = id;
        entry.key = id;
        entry.edited = false;
        result.added++;
      } else {
        await ops.update(entry.id, entry.values);
        entry.edited = false;
        result.updated++;
      }
    } catch (error) {
      if (entry.id !== null && ops.gone(error)) {
        result.gone.push(entry.key);
        continue;
      }
      result.error = error ?? new Error('');
      break;
    }
  }
  return result;
}

/**
 * The toast after a walk that was not stopped. Entries removed elsewhere
 * (`removed`: skipped, or found gone by their update) were not saved, and it says so.
 */
export function walkMessage(
  r: Pick<WalkResult<unknown>, 'added' | 'updated' | 'failed'> & { removed?: number },
): { type: 'success' | 'error'; text: string } {
  const parts = [r.added && `${r.added} added`, r.updated && `${r.updated} updated`].filter(Boolean).join(', ');
  const removed = r.removed ?? 0;
  const heads = [
    r.failed > 0 && `${countOf(r.failed, 'entry', 'entries')} didn't save — still shown as unsaved.`,
    removed > 0 && `${countOf(removed, 'entry', 'entries')} removed elsewhere ${removed === 1 ? 'was' : 'were'} not saved.`,
  ].filter(Boolean);
  if (heads.length > 0) return { type: 'error', text: parts ? `${heads.join(' ')} (${parts}.)` : heads.join(' ') };
  return { type: 'success', text: parts ? `Saved — ${parts}.` : 'Saved.' };
}

/** Equal bodies: how a stored entry is recognised as the one sent. */
export const sameBody = <V>(body: (v: V) => unknown) => (a: V, b: V) => sameValue(body(a), body(b));

/** Education dates: empty, a four-digit year, or year-month with a month from 01 to 12. */
export const isValidYearMonth = (v: string) => /^(\d{4}(-(0[1-9]|1[0-2]))?)?$/.test(v.trim());

/** Month-and-year picker: the parts of a stored text. */
export function splitYearMonth(value: string): { year: string; month: string } {
  const [year = '', month = ''] = value.split('-');
  return { year, month };
}

/** The picker's years: 50, from this year plus 5 downwards. */
export function pickerYears(now = new Date()): string[] {
  const top = now.getFullYear() + 5;
  return Array.from({ length: 50 }, (_, i) => String(top - i));
}
