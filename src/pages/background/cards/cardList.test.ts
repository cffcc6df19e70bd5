import { describe, expect, it, vi } from 'vitest';
import { changedFields, rebase, removedAfter } from '../../../shared/components/draft';
import { cardsOf, isValidYearMonth, pickerYears, saveWalk, splitYearMonth, storedCards, walkMessage, type CardEntry, type WalkOps } from './cardList';
import { CERTIFICATIONS, EDUCATION, PROJECTS, WORK } from './lists';
import { createdId } from './CardListPage';

type V = { name: string };
const saved = (id: string, name: string, edited = false): CardEntry<V> => ({ key: id, id, edited, removed: false, values: { name } });
const unsaved = (key: string, name: string): CardEntry<V> => ({ key, id: null, edited: false, removed: false, values: { name } });

describe('a new read of a card list', () => {
  const stored = [
    { id: '1', values: { name: 'one (stored)' } },
    { id: '2', values: { name: 'two (stored)' } },
  ];
  const base = { '1': { name: 'one' }, '2': { name: 'two' } };
  const local = { '2': { name: 'two (edited)' }, '1': { name: 'one' }, 'tmp-1': { name: 'new' } };
  const after = (read: typeof stored) => {
    const incoming = storedCards(read);
    const values = rebase(base, local, incoming);
    const removed = removedAfter(base, new Set(), values, incoming);
    return cardsOf(['1', '2', ...read.map((r) => r.id)], values, incoming, new Set(changedFields(incoming, values)), removed).map((e) => [
      e.key,
      e.values.name,
      e.id !== null,
      e.edited,
      e.removed,
    ]);
  };

  it('takes the stored cards in stored order, keeps edits of saved ones and the unsaved ones', () => {
    expect(after(stored)).toEqual([
      ['1', 'one (stored)', true, false, false],
      ['2', 'two (edited)', true, true, false],
      ['tmp-1', 'new', false, false, false],
    ]);
  });

  it('drops an entry removed elsewhere, and keeps one edited here in its place, removed, never as a new one', () => {
    expect(after(stored.slice(1))).toEqual([
      ['2', 'two (edited)', true, true, false],
      ['tmp-1', 'new', false, false, false],
    ]);
    expect(after(stored.slice(0, 1))).toEqual([
      ['1', 'one (stored)', true, false, false],
      ['2', 'two (edited)', false, false, true],
      ['tmp-1', 'new', false, false, false],
    ]);
  });
});

describe('the save walk', () => {
  function ops(answers: (string | null)[], listed: { id: string; values: V }[] = []) {
    const created = [...answers];
    return {
      create: vi.fn(async () => created.shift() ?? null),
      update: vi.fn(async () => undefined),
      list: vi.fn(async () => listed),
      same: (a: V, b: V) => a.name === b.name,
      gone: (e: unknown) => (e as Error).message === 'HTTP 404',
    } satisfies WalkOps<V>;
  }

  it('counts an answer without an id as failed and leaves the entry unsaved', async () => {
    const o = ops(['10', null, '12']);
    const r = await saveWalk([unsaved('tmp-1', 'a'), unsaved('tmp-2', 'b'), unsaved('tmp-3', 'c')], o);
    expect([r.added, r.updated, r.failed]).toEqual([2, 0, 1]);
    expect(r.entries.map((e) => e.id)).toEqual(['10', null, '12']);
    expect(walkMessage(r).text).toBe("1 entry didn't save — still shown as unsaved. (2 added.)");
  });

  it('finds an entry the store created without naming it, so that it is not created twice', async () => {
    const o = ops([null], [{ id: '7', values: { name: 'old' } }, { id: '9', values: { name: 'b' } }]);
    const r = await saveWalk([saved('7', 'old'), unsaved('tmp-2', 'b')], o);
    expect(r.entries.map((e) => [e.key, e.id])).toEqual([
      ['7', '7'],
      ['9', '9'],
    ]);
    expect([r.added, r.updated, r.failed]).toEqual([1, 1, 0]);
  });

  it('stops at a call that fails outright, sending nothing after it', async () => {
    const o = ops(['5']);
    o.update.mockRejectedValueOnce(new Error('HTTP 500'));
    const r = await saveWalk([saved('1', 'a', true), unsaved('tmp-1', 'b')], o);
    expect((r.error as Error).message).toBe('HTTP 500');
    expect(o.create).not.toHaveBeenCalled();
    expect(r.entries[0].edited).toBe(true);
  });

  it('goes on past an entry an update finds removed elsewhere, and names it', async () => {
    const o = ops(['5']);
    o.update.mockRejectedValueOnce(new Error('HTTP 404'));
    const r = await saveWalk([saved('1', 'a', true), saved('2', 'b'), unsaved('tmp-1', 'c')], o);
    expect([r.gone, r.added, r.updated, r.failed, r.error]).toEqual([['1'], 1, 1, 0, null]);
  });

  it.each([
    [{ added: 1, updated: 0, failed: 0 }, 'success', 'Saved — 1 added.'],
    [{ added: 0, updated: 1, failed: 0, removed: 1 }, 'error', '1 entry removed elsewhere was not saved. (1 updated.)'],
    [{ added: 0, updated: 0, failed: 1, removed: 2 }, 'error', "1 entry didn't save — still shown as unsaved. 2 entries removed elsewhere were not saved."],
    [{ added: 2, updated: 3, failed: 0 }, 'success', 'Saved — 2 added, 3 updated.'],
    [{ added: 0, updated: 0, failed: 0 }, 'success', 'Saved.'],
    [{ added: 0, updated: 0, failed: 2 }, 'error', "2 entries didn't save — still shown as unsaved."],
    [{ added: 0, updated: 1, failed: 1 }, 'error', "1 entry didn't save — still shown as unsaved. (1 updated.)"],
  ])('%j reads %s "%s"', (counts, type, text) => {
    expect(walkMessage(counts)).toEqual({ type, text });
  });
});

describe('what the lists read and send', () => {
  it.each<[string, Record<string, unknown>, boolean]>([
    ['current true', { current: true, end_date: '' }, true],
    ['no end date, not marked current', { end_date: '' }, false],
    ['no end date at all', {}, false],
    ['an end date', { current: false, end_date: '2020-01' }, false],
  ])('a work entry with %s reads current: %s', (_name, record, current) => {
    expect(WORK.read(record).current).toBe(current);
  });

  it('sends a current role with an empty end and a trimmed location', () => {
    expect(WORK.body({ ...WORK.blank(), location: ' Remote ', endDate: '2020-01', current: true, position: 'Dev' })).toMatchObject({
      position: 'Dev',
      location: 'Remote',
      end_date: '',
      current: true,
    });
  });

  it('sends education ends twice and an empty GPA as null', () => {
    expect(EDUCATION.body({ ...EDUCATION.blank(), end: ' 2022-05 ', gpa: '' })).toMatchObject({
      end_year: '2022-05',
      graduation_year: '2022-05',
      gpa: null,
    });
    expect(EDUCATION.read({ school: 'MIT', degree: 'Master', end_year: '2020', gpa: 3.9 })).toMatchObject({
      institution: 'MIT',
      degree: 'Master',
      end: '2020',
      gpa: '3.9',
    });
  });

  it('splits technologies at commas and sends empty optional texts as null', () => {
    expect(PROJECTS.body({ name: 'P', description: '', technologies: ' React, ,Go ', url: '' })).toEqual({
      name: 'P',
      description: null,
      technologies: ['React', 'Go'],
      url: null,
    });
    expect(CERTIFICATIONS.body({ ...CERTIFICATIONS.blank(), name: 'AWS' })).toMatchObject({ issuer: null, credential_url: null });
  });

  it.each([
    ['', true],
    ['2018', true],
    ['2018-08', true],
    ['2018-13', false],
    ['2018-00', false],
    ['2018-8', false],
    ['18-08', false],
    ['2018-08-01', false],
  ])('education date %j is valid: %s', (v, ok) => {
    expect(isValidYearMonth(v)).toBe(ok);
  });

  it("an invalid end does not count while the entry is current", () => {
    expect(EDUCATION.invalid!({ ...EDUCATION.blank(), start: '2018-13', end: 'soon' })).toEqual({
      start: expect.any(String),
      end: expect.any(String),
    });
    expect(EDUCATION.invalid!({ ...EDUCATION.blank(), end: 'soon', current: true })).toEqual({});
  });

  it.each([
    ['a remove label of both parts', WORK.removeLabel({ ...WORK.blank(), position: 'Dev', company: 'Acme' }), 'Dev at Acme'],
    ['a remove label of one part', WORK.removeLabel({ ...WORK.blank(), company: 'Acme' }), 'Acme'],
    ['a remove label of neither', WORK.removeLabel(WORK.blank()), 'this role'],
    ['a school falling back to its degree', EDUCATION.removeLabel({ ...EDUCATION.blank(), degree: 'PhD' }), 'PhD'],
  ])('%s', (_name, label, expected) => {
    expect(label).toBe(expected);
  });

  it.each<[unknown, string | undefined, string | null]>([
    [{ id: 4 }, 'experience', '4'],
    [{ experience: { id: 5 } }, 'experience', '5'],
    [{ education: { id: 6 } }, 'experience', null],
    [{ data: { id: 'x' } }, undefined, 'x'],
    [{ success: true }, 'education', null],
  ])('create answer %j names %j', (answer, member, id) => {
    expect(createdId(answer, member)).toBe(id);
  });
});

describe('the month-and-year picker', () => {
  it('shows the parts of a stored text and offers fifty years from five ahead', () => {
    expect(splitYearMonth('2021-04')).toEqual({ year: '2021', month: '04' });
    expect(splitYearMonth('')).toEqual({ year: '', month: '' });
    const years = pickerYears(new Date(2026, 0, 15));
    expect([years.length, years[0], years.at(-1)]).toEqual([50, '2031', '1982']);
  });
});
