// Saved answers: reading the stored entries, the filters, the category list and the texts.
import { countOf, firstChars } from '../../../shared/domain/countText';
import { scalarText, textList } from '../../../shared/domain/json';

export type CoveredBy = 'profile' | 'preferences';

export interface LibraryEntry {
  id: string;
  question: string;
  answer: string;
  category: string;
  tags: string[];
  active: boolean;
  usageCount: number;
  covered: boolean;
  coveredBy: CoveredBy | null;
  coveredTopic: string | null;
  lastUsed: string | null;
}

type Raw = Record<string, unknown>;

const flag = (v: unknown): boolean | undefined =>
  typeof v === 'boolean' ? v : typeof v === 'number' ? v !== 0 : undefined;

/** A list as is; a text holding a JSON array is parsed; any other text is split at commas. */
export function readTags(v: unknown): string[] {
  if (Array.isArray(v)) return textList(v);
  if (typeof v !== 'string' || v.trim() === '') return [];
  try {
    const parsed: unknown = JSON.parse(v);
    if (Array.isArray(parsed)) return parsed.filter((t): t is string => typeof t === 'string');
  } catch {
    // Not JSON: a comma list.
  }
  return v
    .split(',')
    .map((t) => t.trim())
    .filter((t) => t !== '');
}

/** `is_active`, else `active`; missing means active. */
export function readActive(r: Raw): boolean {
  return flag(r.is_active) ?? flag(r.active) ?? true;
}

/** Whether a Profile or Preferences field already answers the question, and which. */
export function readCovered(r: Raw): { covered: boolean; coveredBy: CoveredBy | null } {
  const covered = flag(r.covered) ?? flag(r.preference_covered) ?? false;
  if (r.covered_by === 'profile' || r.covered_by === 'preferences') return { covered, coveredBy: r.covered_by };
  return { covered, coveredBy: covered ? 'preferences' : null };
}

export function readEntry(raw: unknown): LibraryEntry {
  const r: Raw = raw && typeof raw === 'object' ? (raw as Raw) : {};
  const topic = r.covered_topic ?? r.preference_topic;
  return {
    id: scalarText(r.id),
    question: scalarText(r.question),
    answer: scalarText(r.answer),
    category: scalarText(r.category),
    tags: readTags(r.tags),
    active: readActive(r),
    usageCount: typeof r.usage_count === 'number' && Number.isFinite(r.usage_count) ? r.usage_count : 0,
    ...readCovered(r),
    coveredTopic: typeof topic === 'string' ? topic : null,
    lastUsed: typeof r.last_used === 'string' ? r.last_used : null,
  };
}

export function readLibrary(answer: unknown): LibraryEntry[] {
  const list = (answer as { qa_pairs?: unknown } | null)?.qa_pairs;
  return Array.isArray(list) ? list.map(readEntry) : [];
}

// ------------------------------------------------------------------ categories and tags

export const STANDARD_CATEGORIES = [
  'motivation',
  'strengths',
  'experience',
  'technical',
  'behavioral',
  'compensation',
  'logistics',
  'other',
] as const;

export const DEFAULT_CATEGORY = 'motivation';

const alphabetical = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** The standard categories and every category an entry uses, alphabetically. */
export function categoryList(entries: readonly LibraryEntry[]): string[] {
  const all = new Set<string>(STANDARD_CATEGORIES);
  for (const e of entries) if (e.category !== '') all.add(e.category);
  return [...all].sort(alphabetical);
}

export function categoryLabel(category: string): string {
  return category.charAt(0).toUpperCase() + category.slice(1);
}

/** Every tag used by any entry, alphabetically. */
export function tagList(entries: readonly LibraryEntry[]): string[] {
  const all = new Set<string>();
  for (const e of entries) for (const t of e.tags) all.add(t);
  return [...all].sort(alphabetical);
}

// ------------------------------------------------------------------ filters

export const ALL_CATEGORIES = '';

export interface LibraryFilter {
  showCovered: boolean;
  showInactive: boolean;
  /** ALL_CATEGORIES for every category. */
  category: string;
  tags: readonly string[];
  search: string;
}

export const NO_FILTER: LibraryFilter = { showCovered: false, showInactive: false, category: ALL_CATEGORIES, tags: [], search: '' };

const haystacks = new WeakMap<LibraryEntry, string>();

/** Question, answer, category and tags, joined with blanks and lower-cased; kept per entry. */
function haystack(e: LibraryEntry): string {
  let text = haystacks.get(e);
  if (text === undefined) {
    text = [e.question, e.answer, e.category, ...e.tags].join(' ').toLowerCase();
    haystacks.set(e, text);
  }
  return text;
}

/** The entries that pass the five filters, in stored order. */
export function filterEntries(entries: readonly LibraryEntry[], f: LibraryFilter): LibraryEntry[] {
  const needle = f.search.trim().toLowerCase();
  return entries.filter(
    (e) =>
      (f.showCovered || !e.covered) &&
      (f.showInactive || e.active) &&
      (f.category === ALL_CATEGORIES || e.category === f.category) &&
      f.tags.every((t) => e.tags.includes(t)) &&
      (needle === '' || haystack(e).includes(needle)),
  );
}

/** Adds a tag to the chosen ones, or takes it away when chosen. */
export function toggleTag(chosen: readonly string[], tag: string): string[] {
  return chosen.includes(tag) ? chosen.filter((t) => t !== tag) : [...chosen, tag];
}

// ------------------------------------------------------------------ selection

/** The selected entries that are shown: the only ones a bulk delete touches. */
export function selectedShown(selected: ReadonlySet<string>, shown: readonly LibraryEntry[]): string[] {
  return shown.filter((e) => selected.has(e.id)).map((e) => e.id);
}

/** The selection after a bulk delete: the ids that were deleted leave it, the failed ones stay. */
export function selectionAfterDelete(selected: ReadonlySet<string>, deleted: readonly string[]): Set<string> {
  const next = new Set(selected);
  for (const id of deleted) next.delete(id);
  return next;
}

// ------------------------------------------------------------------ texts

export function coveredLine(n: number, shown: boolean): string {
  const one = n === 1;
  return (
    `${n} ${one ? 'question' : 'questions'} already answered on your Profile or Preferences ${one ? 'page' : 'pages'} ` +
    (shown ? 'are shown below.' : 'are hidden here to avoid duplicates.')
  );
}

export const usedText = (n: number) => `Used ${countOf(n, 'time')}`;

export function deleteTitle(question: string): string {
  if (question.trim() === '') return 'Delete this answer?';
  const { text, cut } = firstChars(question, 50);
  return `Delete "${text}${cut ? '…' : ''}"?`;
}

export const bulkDeleteTitle = (n: number) => `Delete ${countOf(n, 'answer')}?`;

/** What a multiple delete that failed part-way left: "<k> of <n> answers were not deleted." */
export const notAllDeleted = (asked: number, deleted: number) => {
  const left = asked - deleted;
  return `${left === asked ? countOf(left, 'answer') : `${left} of ${countOf(asked, 'answer')}`} ${left === 1 ? 'was' : 'were'} not deleted.`;
};
export const removedDuplicatesText = (n: number) => `Removed ${countOf(n, 'duplicate question')}.`;
