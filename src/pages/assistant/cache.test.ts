import { describe, expect, it } from 'vitest';
import { blurb, cacheExportJson, cacheListPath, readCache, readCacheEntry, readCacheStats, sourceBadge } from './cache';

/** `length` characters with blanks exactly at the given positions (counted from 0). */
function textWithBlanksAt(length: number, blanks: number[]): string {
  return Array.from({ length }, (_, i) => (blanks.includes(i) ? ' ' : 'x')).join('');
}

describe('blurb', () => {
  it.each<[string, string, string]>([
    ['short text unchanged', 'Yes, I can.', 'Yes, I can.'],
    ['white space runs become one blank, trimmed', '  Two\n\nlines\tand  tabs ', 'Two lines and tabs'],
    ['exactly 160 characters unchanged', 'x'.repeat(160), 'x'.repeat(160)],
    ['161 without blanks cut at 160', 'x'.repeat(161), `${'x'.repeat(160)}…`],
    ['last blank at 150: the first 150 characters', textWithBlanksAt(200, [50, 150]), `${textWithBlanksAt(150, [50])}…`],
    ['last blank at 50: cut at 160', textWithBlanksAt(200, [50]), `${textWithBlanksAt(160, [50])}…`],
    ['last blank at 96: cut back there', textWithBlanksAt(200, [96]), `${'x'.repeat(96)}…`],
    ['last blank at 95: cut at 160', textWithBlanksAt(200, [95]), `${textWithBlanksAt(160, [95])}…`],
    ['a blank at 160 itself lies outside the piece', textWithBlanksAt(200, [100, 160]), `${'x'.repeat(100)}…`],
    ['blanks before the cut are trimmed', `${'x'.repeat(159)} yyyy`, `${'x'.repeat(159)}…`],
    ['a character outside the basic plane is not split', `${'x'.repeat(159)}😀😀`, `${'x'.repeat(159)}😀…`],
  ])('%s', (_name, answer, expected) => {
    expect(blurb(answer)).toBe(expected);
  });
});

describe('source badges', () => {
  it.each([
    ['ai', 'AI wrote it'],
    ['pattern', 'From your profile'],
    ['qa_library', 'Your saved answer'],
    ['manual', 'You edited it'],
    ['cache', 'Reused'],
    ['unknown', 'Reused'],
    ['toString', 'Reused'],
  ])('%s shows "%s"', (source, label) => {
    expect(sourceBadge(source).label).toBe(label);
  });
});

describe('reading the cache', () => {
  it('gives every missing field its stand-in value', () => {
    expect(readCacheEntry({ id: 9 })).toEqual({
      id: '9',
      question: '',
      normalizedQuestion: '',
      answer: '',
      source: 'unknown',
      platform: 'unknown',
      timesUsed: 0,
      costSavedCents: 0,
      costSavedDollars: 0,
      lastUsed: null,
      createdAt: null,
    });
    expect(readCache({ cache: 'nope' })).toEqual([]);
    expect(readCacheStats({ stats: { total_cached_questions: 4, total_cache_hits: 11 } })).toEqual({
      totalCachedQuestions: 4,
      totalCacheHits: 11,
    });
  });
});

describe('list address', () => {
  it.each([
    ['', '/api/ai-cache'],
    ['salary', '/api/ai-cache?search=salary'],
    ['pay & benefits', '/api/ai-cache?search=pay+%26+benefits'],
    ['C# or C++', '/api/ai-cache?search=C%23+or+C%2B%2B'],
    ['100%?', '/api/ai-cache?search=100%25%3F'],
  ])('search %j', (search, path) => {
    expect(cacheListPath(search)).toBe(path);
    if (search) expect(new URL(path, 'http://x').searchParams.get('search')).toBe(search);
  });
});

describe('JSON export', () => {
  it('writes the members in their order, indented by two blanks', () => {
    const [entry] = readCache({
      cache: [
        {
          id: 1,
          raw_question: 'Q "quoted"',
          normalized_question: 'q',
          answer: 'Zoë\nline',
          source: 'ai',
          platform: 'dice',
          times_used: 2,
          cost_saved_cents: 4,
          cost_saved_dollars: 0.04,
          last_used_at: '2026-01-01T00:00:00Z',
          created_at: null,
        },
      ],
    });
    const text = cacheExportJson([entry]);
    expect(Object.keys(JSON.parse(text)[0])).toEqual([
      'id',
      'question',
      'normalizedQuestion',
      'answer',
      'source',
      'platform',
      'timesUsed',
      'costSavedCents',
      'costSavedDollars',
      'lastUsed',
      'createdAt',
    ]);
    expect(text.split('\n')[2]).toBe('    "id": "1",');
    expect(JSON.parse(text)[0]).toMatchObject({ question: 'Q "quoted"', answer: 'Zoë\nline', createdAt: null });
  });
});
