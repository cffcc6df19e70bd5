import { describe, expect, it } from 'vitest';
import {
  bulkDeleteTitle,
  notAllDeleted,
  categoryLabel,
  categoryList,
  coveredLine,
  deleteTitle,
  filterEntries,
  NO_FILTER,
  readEntry,
  readLibrary,
  readTags,
  removedDuplicatesText,
  selectedShown,
  selectionAfterDelete,
  tagList,
  toggleTag,
  usedText,
  type LibraryEntry,
} from './entries';

describe('tags reader', () => {
  it.each<[string, unknown, string[]]>([
    ['a list as is', ['b', 'a'], ['b', 'a']],
    ['a list drops what is not text', ['a', 3, null], ['a']],
    ['a JSON array text', '["remote","full time"]', ['remote', 'full time']],
    ['comma text, blanks and an empty part', ' remote , ,full time,', ['remote', 'full time']],
    ['one word', 'remote', ['remote']],
    ['JSON that is no array is comma text', '{"a":1}', ['{"a":1}']],
    ['a blank text', '   ', []],
    ['missing', undefined, []],
    ['a number', 5, []],
  ])('%s', (_name, stored, tags) => {
    expect(readTags(stored)).toEqual(tags);
  });
});

describe('active and covered readers', () => {
  it.each<[string, Record<string, unknown>, Partial<LibraryEntry>]>([
    ['nothing stored', {}, { active: true, covered: false, coveredBy: null }],
    ['is_active wins over active', { is_active: false, active: true }, { active: false }],
    ['active when is_active is missing', { active: false }, { active: false }],
    ['0 and 1 as stored by a database', { is_active: 0 }, { active: false }],
    ['preference_covered without covered_by reads as Preferences', { preference_covered: true }, { covered: true, coveredBy: 'preferences' }],
    ['covered_by profile', { covered: true, covered_by: 'profile' }, { covered: true, coveredBy: 'profile' }],
    ['covered wins over preference_covered', { covered: false, preference_covered: true }, { covered: false, coveredBy: null }],
    ['topic from preference_topic', { preference_covered: true, preference_topic: 'sponsorship' }, { coveredTopic: 'sponsorship' }],
    ['usage count missing', { usage_count: 'many' }, { usageCount: 0 }],
  ])('%s', (_name, stored, expected) => {
    expect(readEntry({ id: 1, question: 'Q', answer: 'A', ...stored })).toMatchObject(expected);
  });

  it('reads the list from qa_pairs, ids as text, a missing category as empty', () => {
    expect(readLibrary({ qa_pairs: [{ id: 4, question: 'Q', answer: 'A' }] })).toEqual([
      expect.objectContaining({ id: '4', category: '', tags: [] }),
    ]);
    expect(readLibrary({})).toEqual([]);
  });
});

const entry = (id: string, over: Partial<LibraryEntry> = {}): LibraryEntry => ({
  id,
  question: `Question ${id}`,
  answer: `Answer ${id}`,
  category: 'motivation',
  tags: [],
  active: true,
  usageCount: 0,
  covered: false,
  coveredBy: null,
  coveredTopic: null,
  lastUsed: null,
  ...over,
});

describe('filter pipeline', () => {
  const entries = [
    entry('plain'),
    entry('covered', { covered: true, coveredBy: 'preferences' }),
    entry('inactive', { active: false }),
    entry('tech', { category: 'technical', tags: ['a', 'b'] }),
    entry('only-a', { tags: ['a'] }),
    entry('salary', { question: 'Expected SALARY?', answer: 'Plenty', tags: ['Money'] }),
  ];
  const ids = (f: Partial<typeof NO_FILTER>) => filterEntries(entries, { ...NO_FILTER, ...f }).map((e) => e.id);

  it.each<[string, Partial<typeof NO_FILTER>, string[]]>([
    ['covered and inactive hidden by default', {}, ['plain', 'tech', 'only-a', 'salary']],
    ['covered shown on request', { showCovered: true }, ['plain', 'covered', 'tech', 'only-a', 'salary']],
    ['inactive shown when ticked', { showInactive: true }, ['plain', 'inactive', 'tech', 'only-a', 'salary']],
    ['one category', { category: 'technical' }, ['tech']],
    ['every chosen tag must be carried', { tags: ['a', 'b'] }, ['tech']],
    ['one tag', { tags: ['a'] }, ['tech', 'only-a']],
    ['search is trimmed and ignores case', { search: '  salary ' }, ['salary']],
    ['search reaches the tags', { search: 'money' }, ['salary']],
    ['search reaches the category', { search: 'technical' }, ['tech']],
    ['search and tags together', { search: 'question', tags: ['a'] }, ['tech', 'only-a']],
    ['a hidden entry stays hidden from search', { search: 'inactive' }, []],
  ])('%s', (_name, f, expected) => {
    expect(ids(f)).toEqual(expected);
  });

  it('adds and takes away a chosen tag', () => {
    expect(toggleTag(['a'], 'b')).toEqual(['a', 'b']);
    expect(toggleTag(['a', 'b'], 'a')).toEqual(['b']);
  });
});

describe('category and tag lists', () => {
  it('joins the standard categories with those in use, alphabetically and once each', () => {
    const list = categoryList([entry('1', { category: 'relocation' }), entry('2', { category: 'technical' }), entry('3', { category: '' })]);
    expect(list).toEqual([
      'behavioral',
      'compensation',
      'experience',
      'logistics',
      'motivation',
      'other',
      'relocation',
      'strengths',
      'technical',
    ]);
    expect(categoryLabel('relocation')).toBe('Relocation');
  });

  it('lists every tag once, alphabetically', () => {
    expect(tagList([entry('1', { tags: ['z', 'a'] }), entry('2', { tags: ['a', 'm'] })])).toEqual(['a', 'm', 'z']);
  });
});

describe('selection', () => {
  const shown = [entry('1'), entry('2'), entry('3')];

  it('a bulk delete touches only what is selected and shown', () => {
    expect(selectedShown(new Set(['2', 'hidden', '3']), shown)).toEqual(['2', '3']);
  });

  it('deleted ids leave the selection; failed ones stay', () => {
    expect([...selectionAfterDelete(new Set(['1', '2', '3']), ['1', '3'])]).toEqual(['2']);
  });
});

describe('texts', () => {
  it.each([
    [coveredLine(1, false), '1 question already answered on your Profile or Preferences page are hidden here to avoid duplicates.'],
    [coveredLine(3, true), '3 questions already answered on your Profile or Preferences pages are shown below.'],
    [usedText(1), 'Used 1 time'],
    [usedText(0), 'Used 0 times'],
    [bulkDeleteTitle(1), 'Delete 1 answer?'],
    [bulkDeleteTitle(2), 'Delete 2 answers?'],
    [notAllDeleted(1, 0), '1 answer was not deleted.'],
    [notAllDeleted(3, 0), '3 answers were not deleted.'],
    [notAllDeleted(3, 2), '1 of 3 answers was not deleted.'],
    [notAllDeleted(3, 1), '2 of 3 answers were not deleted.'],
    [removedDuplicatesText(1), 'Removed 1 duplicate question.'],
    [removedDuplicatesText(0), 'Removed 0 duplicate questions.'],
    [deleteTitle(''), 'Delete this answer?'],
    [deleteTitle('  '), 'Delete this answer?'],
    [deleteTitle('x'.repeat(50)), `Delete "${'x'.repeat(50)}"?`],
    [deleteTitle('x'.repeat(51)), `Delete "${'x'.repeat(50)}…"?`],
    [deleteTitle(`${'é'.repeat(49)}😀tail`), `Delete "${'é'.repeat(49)}😀…"?`],
  ])('%s', (actual, expected) => {
    expect(actual).toBe(expected);
  });
});
