import { describe, expect, it } from 'vitest';
import { changedFields, rebase } from '../../shared/components/draft';
import {
  copiedText,
  createBody,
  createdId,
  exportedText,
  flattenSessions,
  helperCounts,
  newPair,
  pairLabel,
  pairsById,
  pairsInOrder,
  sessionName,
  toClipboardText,
  toCsv,
  toJson,
  toTxt,
  updateBody,
  withoutBlankNew,
  type HelperPair,
} from './helper';

describe('session flattener', () => {
  const answer = {
    sessions: [
      {
        id: 's1',
        created_at: '2025-12-20',
        qa_pairs: [
          { id: 'p1', question: 'Q1', answer: 'A1', category: 'General', difficulty: 'easy' },
          { question: 'Q2', answer: 'A2', difficulty: 'extreme' },
        ],
      },
      { id: 7, created_at: '2025-12-28', qa_pairs: [{ id: 0, question: 'Q3', answer: 'A3' }] },
      { id: 's3', qa_pairs: 'broken' },
    ],
  };

  it('gives one entry per pair, in order, with the session id and index as the fallback id', () => {
    const pairs = flattenSessions(answer);
    expect(pairs.map((p) => [p.id, p.sessionId, p.index, p.created, p.difficulty, p.category])).toEqual([
      ['p1', 's1', 0, '2025-12-20', 'easy', 'General'],
      ['s1-1', 's1', 1, '2025-12-20', 'medium', ''],
      ['0', '7', 0, '2025-12-28', 'medium', ''],
    ]);
    expect(pairs.every((p) => p.saved)).toBe(true);
  });

  it('reads nothing from an answer without sessions', () => {
    expect(flattenSessions({})).toEqual([]);
    expect(flattenSessions(null)).toEqual([]);
  });

  it('addresses a pair without its own id through its session in the update body', () => {
    const [, second] = flattenSessions(answer);
    expect(updateBody(second)).toEqual({
      question: 'Q2',
      answer: 'A2',
      category: '',
      difficulty: 'medium',
      created: '2025-12-20',
      session_id: 's1',
      question_idx: 1,
    });
    expect(updateBody(newPair(new Date(0), new Set()))).not.toHaveProperty('session_id');
  });
});

describe('new pairs', () => {
  it('carries a tmp- id unique on screen, "General", "medium" and the UTC date', () => {
    const now = new Date('2026-03-04T23:30:00Z');
    const pair = newPair(now, new Set([`tmp-${now.getTime()}`]));
    expect(pair).toMatchObject({ id: `tmp-${now.getTime() + 1}`, category: 'General', difficulty: 'medium', created: '2026-03-04', saved: false });
  });

  const saved = (id: string, answer = ''): HelperPair => ({ ...newPair(new Date(0), new Set()), id, answer, saved: true });
  const after = (base: HelperPair[], onScreen: HelperPair[], fetched: HelperPair[]) =>
    pairsInOrder(fetched, rebase(pairsById(base), pairsById(onScreen), pairsById(fetched)));

  it('a fetched list replaces the saved pairs and keeps the unsaved ones after them', () => {
    const unsaved = { ...newPair(new Date(5), new Set()), question: 'typing' };
    const blank = newPair(new Date(6), new Set());
    expect(after([saved('old')], [saved('old'), unsaved, blank], [saved('new')]).map((p) => p.id)).toEqual(['new', unsaved.id, blank.id]);
  });

  it('keeps the screen version of a saved pair edited here and not saved yet', () => {
    const onScreen = [saved('a', 'typed'), saved('b', 'stored before')];
    const fetched = [saved('a', 'stored'), saved('b', 'stored'), saved('c', 'new')];
    expect(after([saved('a', 'stored before'), saved('b', 'stored before')], onScreen, fetched).map((p) => p.answer)).toEqual(['typed', 'stored', 'new']);
  });

  it('counts a new pair with nothing typed as nothing unsaved', () => {
    const base = pairsById([saved('a')]);
    expect(changedFields(base, { ...base, ...pairsById([newPair(new Date(7), new Set())]) }, withoutBlankNew)).toEqual([]);
  });
});

describe('creation', () => {
  it.each<[string, unknown, string | null]>([
    ['id', { id: 5, qa_pair: { id: 6 } }, '5'],
    ['qa_pair', { qa_pair: { id: 'p-6' } }, 'p-6'],
    ['the session first pair', { session: { qa_pairs: [{ id: 'p-7' }, { id: 'p-8' }] } }, 'p-7'],
    ['data', { data: { id: 9 } }, '9'],
    ['none named', { success: true, session: { qa_pairs: [] } }, null],
    ['an empty id is none', { id: '' }, null],
  ])('the new id from %s', (_name, answer, id) => {
    expect(createdId(answer)).toBe(id);
  });

  it.each([
    ['', 'Untitled QA'],
    ['   ', 'Untitled QA'],
    ['q'.repeat(60), 'q'.repeat(60)],
    ['q'.repeat(61), `${'q'.repeat(60)}…`],
  ])('session name of %j', (question, name) => {
    const pair = { ...newPair(new Date(0), new Set()), question };
    expect(createBody(pair)).toEqual({
      session_name: name,
      raw_input: '',
      qa_pairs: [{ question, answer: '', category: 'General', difficulty: 'medium' }],
    });
    expect(sessionName(question)).toBe(name);
  });

  it.each([
    ['', 'this answer'],
    ['Why us?', '"Why us?"'],
    ['w'.repeat(40), `"${'w'.repeat(40)}"`],
    ['w'.repeat(41), `"${'w'.repeat(40)}…"`],
  ])('removal label of %j', (question, label) => {
    expect(pairLabel(question)).toBe(label);
  });
});

const pair = (question: string, answer: string, category: string, difficulty: HelperPair['difficulty']): HelperPair => ({
  ...newPair(new Date(0), new Set()),
  question,
  answer,
  category,
  difficulty,
});

describe('exports', () => {
  const pairs = [
    pair('Why "us"?', 'Because, frankly,\nyou ship.', 'Motivation', 'easy'),
    pair('Café à Zürich — 東京?', 'Ja 👍', '', 'hard'),
  ];

  it('CSV quotes every field, doubles quotes, keeps line breaks inside and ends without a line feed', () => {
    expect(toCsv(pairs)).toBe(
      'Question,Answer,Category,Difficulty\n' +
        '"Why ""us""?","Because, frankly,\nyou ship.","Motivation","easy"\n' +
        '"Café à Zürich — 東京?","Ja 👍","","hard"',
    );
    expect(toCsv([])).toBe('Question,Answer,Category,Difficulty');
  });

  it('JSON holds question, answer, category and difficulty in order, indented by two blanks', () => {
    const text = toJson(pairs);
    expect(JSON.parse(text)).toEqual([
      { question: 'Why "us"?', answer: 'Because, frankly,\nyou ship.', category: 'Motivation', difficulty: 'easy' },
      { question: 'Café à Zürich — 東京?', answer: 'Ja 👍', category: '', difficulty: 'hard' },
    ]);
    expect(text.split('\n').slice(0, 3)).toEqual(['[', '  {', '    "question": "Why \\"us\\"?",']);
  });

  it('plain text numbers the pairs and leaves out an empty category', () => {
    expect(toTxt(pairs)).toBe(
      'Q1: Why "us"?\nA1: Because, frankly,\nyou ship.\nCategory: Motivation\nDifficulty: easy\n\n' +
        'Q2: Café à Zürich — 東京?\nA2: Ja 👍\nDifficulty: hard\n',
    );
  });

  it('the clipboard text separates pairs with an empty line', () => {
    expect(toClipboardText(pairs)).toBe('Q1: Why "us"?\nA1: Because, frankly,\nyou ship.\n\nQ2: Café à Zürich — 東京?\nA2: Ja 👍');
  });
});

describe('counts and toasts', () => {
  it.each([
    [helperCounts([]), '0 pairs • 0 easy • 0 hard'],
    [helperCounts([pair('a', 'b', '', 'easy')]), '1 pair • 1 easy • 0 hard'],
    [helperCounts([pair('a', 'b', '', 'hard'), pair('a', 'b', '', 'medium'), pair('a', 'b', '', 'hard')]), '3 pairs • 0 easy • 2 hard'],
    [exportedText(1, 'csv'), 'Exported 1 answer as CSV.'],
    [exportedText(2, 'json'), 'Exported 2 answers as JSON.'],
    [exportedText(3, 'txt'), 'Exported 3 answers as TXT.'],
    [copiedText(1), 'Copied 1 pair to clipboard.'],
    [copiedText(4), 'Copied 4 pairs to clipboard.'],
  ])('%s', (actual, expected) => {
    expect(actual).toBe(expected);
  });
});
