// The AI answer cache: reading its entries, the blurb of a collapsed entry, the source
// badges and the JSON export.
import { num, scalarText, textOrNull } from '../../shared/domain/json';

export interface CacheEntry {
  id: string;
  question: string;
  normalizedQuestion: string;
  answer: string;
  source: string;
  platform: string;
  timesUsed: number;
  costSavedCents: number;
  costSavedDollars: number;
  lastUsed: string | null;
  createdAt: string | null;
}

type Raw = Record<string, unknown>;

export function readCacheEntry(raw: unknown): CacheEntry {
  const r: Raw = raw && typeof raw === 'object' ? (raw as Raw) : {};
  return {
    id: scalarText(r.id),
    question: scalarText(r.raw_question),
    normalizedQuestion: scalarText(r.normalized_question),
    answer: scalarText(r.answer),
    source: scalarText(r.source) || 'unknown',
    platform: scalarText(r.platform) || 'unknown',
    timesUsed: num(r.times_used),
    costSavedCents: num(r.cost_saved_cents),
    costSavedDollars: num(r.cost_saved_dollars),
    lastUsed: textOrNull(r.last_used_at),
    createdAt: textOrNull(r.created_at),
  };
}

export function readCache(answer: unknown): CacheEntry[] {
  const list = (answer as { cache?: unknown } | null)?.cache;
  return Array.isArray(list) ? list.map(readCacheEntry) : [];
}

export interface CacheStats {
  totalCachedQuestions: number;
  totalCacheHits: number;
}

export function readCacheStats(answer: unknown): CacheStats {
  const s = ((answer as { stats?: unknown } | null)?.stats ?? {}) as Raw;
  return { totalCachedQuestions: num(s.total_cached_questions), totalCacheHits: num(s.total_cache_hits) };
}

/** The list address, with the search text encoded and no parameter when it is blank. */
export function cacheListPath(search: string): string {
  return search === '' ? '/api/ai-cache' : `/api/ai-cache?${new URLSearchParams({ search })}`;
}

// ------------------------------------------------------------------ blurb

export const BLURB_MAX = 160;
/** A cut falls back to the last blank only when that blank leaves at least this many characters (60 %). */
export const BLURB_MIN_KEEP = 96;

/**
 * The answer on one line: white space runs turned into one blank, trimmed; past 160
 * characters it is cut at 160, or back at the last blank before that when the blank
 * stands at position 96 or later (counting from 0, so at least 96 characters stay).
 */
export function blurb(answer: string): string {
  const flat = answer.replace(/\s+/g, ' ').trim();
  const chars = Array.from(flat);
  if (chars.length <= BLURB_MAX) return flat;
  const piece = chars.slice(0, BLURB_MAX);
  const lastBlank = piece.lastIndexOf(' ');
  const kept = lastBlank >= BLURB_MIN_KEEP ? piece.slice(0, lastBlank) : piece;
  return `${kept.join('').trimEnd()}…`;
}

export const BLANK_ANSWER = 'Blank — nothing was filled in for this one.';

// ------------------------------------------------------------------ badges

export interface Badge {
  label: string;
  tip: string;
  tone: 'sky' | 'sage' | 'amber' | 'clay' | 'muted';
}

const BADGES: Readonly<Record<string, Badge>> = {
  ai: { label: 'AI wrote it', tip: 'Written by the model from your profile, résumé and saved answers.', tone: 'sky' },
  pattern: { label: 'From your profile', tip: 'Read straight off a field you filled in — no model involved.', tone: 'sage' },
  qa_library: { label: 'Your saved answer', tip: 'Matched one of the answers you saved yourself.', tone: 'amber' },
  manual: { label: 'You edited it', tip: 'You replaced this answer by hand.', tone: 'clay' },
};

const REUSED: Badge = { label: 'Reused', tip: 'Replayed from an earlier run.', tone: 'muted' };

export function sourceBadge(source: string): Badge {
  return Object.hasOwn(BADGES, source) ? BADGES[source] : REUSED;
}

// ------------------------------------------------------------------ export

/** The listed entries as the saved JSON file holds them. */
export function cacheExportJson(entries: readonly CacheEntry[]): string {
  return JSON.stringify(
    entries.map((e) => ({
      id: e.id,
      question: e.question,
      normalizedQuestion: e.normalizedQuestion,
      answer: e.answer,
      source: e.source,
      platform: e.platform,
      timesUsed: e.timesUsed,
      costSavedCents: e.costSavedCents,
      costSavedDollars: e.costSavedDollars,
      lastUsed: e.lastUsed,
      createdAt: e.createdAt,
    })),
    null,
    2,
  );
}

export const cacheExportName = (date: string) => `ai-cache-${date}.json`;
