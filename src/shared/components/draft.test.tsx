import { act, renderHook } from '@testing-library/react';
import { useEffect } from 'react';
import { describe, expect, it } from 'vitest';
import { changedFields, rebase, sameValue, settle, useDraft, useOpenDraft, type Normal } from './draft';

type Form = Record<string, unknown>;

describe('a form over what is stored', () => {
  it.each<[unknown, unknown, boolean]>([
    ['a', 'a', true],
    [['x', 'y'], ['x', 'y'], true],
    [['x'], ['x', 'y'], false],
    [{ a: [1] }, { a: [1] }, true],
    [{ a: 1 }, { a: 1, b: 2 }, false],
    [{ a: undefined }, { b: undefined }, false],
    [null, false, false],
  ])('%j equals %j: %s', (a, b, same) => {
    expect(sameValue(a, b)).toBe(same);
  });

  // Each field lives one story: what the user did, and what the next read brings.
  const USER = ['left', 'typed'] as const;
  const READ = ['the same', 'a newer value', 'what was typed', 'nothing (gone)'] as const;
  const stories = USER.flatMap((user) => READ.map((read) => ({ user, read, name: `${user}, read ${read}` })));
  const formOf = (pick: (s: (typeof stories)[number], i: number) => unknown): Form =>
    Object.fromEntries(stories.flatMap((s, i) => (pick(s, i) === undefined ? [] : [[`f${i}`, pick(s, i)]])));
  const base = formOf((_s, i) => `stored ${i}`);
  const draft = formOf((s, i) => (s.user === 'typed' ? `typed ${i}` : `stored ${i}`));
  const incoming = formOf((s, i) =>
    s.read === 'the same' ? `stored ${i}` : s.read === 'a newer value' ? `newer ${i}` : s.read === 'what was typed' ? `typed ${i}` : undefined,
  );
  // The rule: what the user typed stays; every other field is what the read holds.
  const expected = formOf((s, i) => (s.user === 'typed' ? `typed ${i}` : incoming[`f${i}`]));
  const stillChanged = stories.flatMap((s, i) => (s.user === 'typed' && s.read !== 'what was typed' ? [`f${i}`] : []));

  it.each(stories.map((s, i) => [s.name, `f${i}`]))('a field %s, at any depth, is as the rule says (%s)', (_name, field) => {
    const flat = rebase(base, draft, incoming);
    const nested = rebase({ card: base }, { card: draft }, { card: incoming }) as { card: Form };
    expect(flat[field]).toBe(expected[field]);
    expect(nested.card[field]).toBe(expected[field]);
    expect(field in flat).toBe(field in expected);
    expect(changedFields(incoming, flat).includes(field)).toBe(stillChanged.includes(field));
  });

  it('keeps a field the user added, and takes one the read added', () => {
    expect(rebase({ a: 1 }, { a: 1, mine: 'x' }, { a: 2, theirs: 'y' })).toEqual({ a: 2, mine: 'x', theirs: 'y' });
  });

  it('tells what is unsaved by the normal form, and keeps what was typed all the same', () => {
    const clamp: Normal<{ n: string }> = ({ n }) => ({ n: String(Math.min(10, Number(n))) });
    expect(changedFields({ n: '10' }, { n: '15' }, clamp)).toEqual([]);
    expect(changedFields({ n: '10' }, { n: '9' }, clamp)).toEqual(['n']);
    expect(rebase({ n: '10' }, { n: '15' }, { n: '4' })).toEqual({ n: '15' });
  });

  // A save of what the form held at the press; meanwhile a field may be typed on, or a read may change it.
  const DURING = ['nothing', 'a read changed it', 'the user typed on'] as const;
  const saves = USER.flatMap((user) => DURING.flatMap((during) => [false, true].map((secret) => ({ user, during, secret }))));

  it.each(saves.map((s, i) => [`${s.user}, ${s.during}${s.secret ? ', never read back' : ''}`, i]))(
    'after a save, a field %s shows what the store holds unless typed on (case %i)',
    (_name, i) => {
      const s = saves[i];
      const stored = { f: 'stored' };
      const pressed = { f: s.user === 'typed' ? 'typed' : 'stored' };
      const readMeanwhile = s.during === 'a read changed it' ? { f: 'newer' } : stored;
      const now = s.during === 'the user typed on' ? { f: 'typed on' } : rebase(stored, pressed, readMeanwhile);
      const kept = s.secret ? { f: '' } : pressed;
      const after = settle(readMeanwhile, now, pressed, kept);
      expect(after.f).toBe(s.during === 'the user typed on' ? 'typed on' : kept.f);
      expect(changedFields(kept, after).length > 0).toBe(s.during === 'the user typed on');
    },
  );

});

describe('the form hook', () => {
  type Letter = { text: string; key: string };
  const render = () =>
    renderHook(({ stored }) => useDraft<Letter>(stored, { text: '', key: '' }), {
      initialProps: { stored: undefined as Letter | undefined },
    });

  it.each<[string, Array<['read' | 'type' | 'saved', Partial<Letter>] | ['saved', Partial<Letter>, Partial<Letter>]>, Letter, boolean]>([
    ['untouched: every newer read shows', [['read', { text: 'a' }], ['read', { text: 'b' }]], { text: 'b', key: '' }, false],
    ['changed: a newer read leaves the typing', [['read', { text: 'a' }], ['type', { text: 'mine' }], ['read', { text: 'b' }]], { text: 'mine', key: '' }, true],
    [
      'changed on both sides: the user value stays, the other field follows',
      [['read', { text: 'a' }], ['type', { text: 'mine' }], ['read', { text: 'b', key: 'k' }]],
      { text: 'mine', key: 'k' },
      true,
    ],
    [
      'saved: nothing is unsaved, a key is never shown back, and reads show again',
      [['read', { text: 'a' }], ['type', { text: 'mine', key: 'secret' }], ['saved', { text: 'mine', key: 'secret' }, { text: 'mine', key: '' }], ['read', { text: 'later' }]],
      { text: 'later', key: '' },
      false,
    ],
    [
      'saved while a read arrives: the field shows what the save stored, nothing is unsaved',
      [['read', { text: 'a', key: '' }], ['type', { key: 'typed' }], ['read', { text: 'elsewhere' }], ['saved', { text: 'a', key: 'typed' }]],
      { text: 'a', key: 'typed' },
      false,
    ],
  ])('%s', (_name, steps, values, dirty) => {
    const { result, rerender } = render();
    let stored: Letter = { text: '', key: '' };
    for (const [what, patch, kept] of steps) {
      if (what === 'read') rerender({ stored: (stored = { ...stored, ...patch }) });
      else if (what === 'type') act(() => result.current.update(patch));
      else act(() => result.current.markSaved({ ...result.current.values, ...patch }, kept && { ...result.current.values, ...kept }));
    }
    expect(result.current).toMatchObject({ values, dirty });
  });

  it('settles only the part a save sent: another changed part stays unsaved', () => {
    type Boards = Record<string, { time: string; on: boolean }>;
    const stored: Boards = { linkedin: { time: '9', on: true }, dice: { time: '7', on: false } };
    const { result } = renderHook(() => useDraft<Boards>(stored, {}));
    act(() => result.current.update({ linkedin: { time: '10', on: true }, dice: { time: '8', on: false } }));
    act(() => result.current.markSaved({ linkedin: result.current.values.linkedin }));
    expect(result.current.changed).toEqual(['dice']);
  });

  it('draws a newer read at once: no draw shows the values it replaces', () => {
    const drawn: string[] = [];
    const { rerender } = renderHook(
      ({ stored }) => {
        const text = useDraft(stored, { text: '' }).values.text;
        useEffect(() => void drawn.push(text));
      },
      { initialProps: { stored: { text: 'a' } } },
    );
    rerender({ stored: { text: 'b' } });
    expect(drawn).toEqual(['a', 'b']);
  });

  it('an entry open in a form follows its newest read, keeps the typing, and another entry opens afresh', () => {
    type Entry = { id: string; answer: string; note: string };
    const { result, rerender } = renderHook(
      ({ entries }) => useOpenDraft(entries, (e: Entry) => ({ answer: e.answer, note: e.note }), { answer: '', note: '' }),
      { initialProps: { entries: [{ id: 'a', answer: 'A', note: 'n' }, { id: 'b', answer: 'B', note: 'm' }] } },
    );
    act(() => result.current.open({ id: 'a', answer: 'A', note: 'n' }));
    act(() => result.current.update({ answer: 'typed' }));
    rerender({ entries: [{ id: 'a', answer: 'A2', note: 'n2' }, { id: 'b', answer: 'B', note: 'm' }] });
    expect(result.current).toMatchObject({ openId: 'a', values: { answer: 'typed', note: 'n2' }, dirty: true });

    act(() => result.current.open({ id: 'b', answer: 'B', note: 'm' }));
    expect(result.current).toMatchObject({ openId: 'b', values: { answer: 'B', note: 'm' }, dirty: false });
    act(() => result.current.close('a'));
    expect(result.current.openId).toBe('b');
    act(() => result.current.close());
    expect(result.current.openId).toBeNull();
  });
});
