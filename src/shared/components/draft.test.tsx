import { act, renderHook } from '@testing-library/react';
import { useEffect } from 'react';
import { describe, expect, it } from 'vitest';
import { changedFields, placeKept, rebase, removedAfter, sameValue, settle, useDraft, useOpenDraft, type Normal } from './draft';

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


describe('a list form whose records go elsewhere', () => {
  // A record of the list lives one story: what the user did to it, whether it was marked removed
  // before, and whether the new read still holds it.
  const DID = ['left', 'typed', 'added here'] as const;
  const READ = ['holds it', 'no longer holds it'] as const;
  const stories = DID.flatMap((did) =>
    // Only a record the user changed is ever marked removed.
    [false, true].flatMap((wasRemoved) => (did !== 'typed' && wasRemoved ? [] : READ.map((read) => ({ did, wasRemoved, read })))),
  );

  it.each(stories.map((s, i) => [`${s.did}${s.wasRemoved ? ', already removed' : ''}, the read ${s.read}`, i]))(
    'a record %s: stays when typed or added, and is removed exactly when a stored record the user changed is gone (case %i)',
    (_name, i) => {
      const s = stories[i];
      const stored = { name: 'stored' };
      // A record already marked removed is no longer in the base.
      const base: Record<string, { name: string }> = s.did === 'added here' || s.wasRemoved ? {} : { r: stored };
      const draft = { r: s.did === 'left' ? stored : { name: 'typed' } };
      const incoming: Record<string, { name: string }> = s.read === 'holds it' ? { r: { name: 'newer' } } : {};
      const values = rebase(base, draft, incoming);
      const removed = removedAfter(base, new Set(s.wasRemoved ? ['r'] : []), values, incoming);

      const kept = s.did !== 'left' || (s.read === 'holds it' && !s.wasRemoved);
      expect('r' in values).toBe(kept || s.read === 'holds it');
      expect(removed.has('r')).toBe(s.read === 'no longer holds it' && s.did !== 'added here' && (s.did === 'typed' || s.wasRemoved));
      if (s.did !== 'left') expect(values.r).toEqual(s.did === 'typed' && s.read === 'holds it' && !s.wasRemoved ? { name: 'typed' } : draft.r);
    },
  );

  it.each<[string, string[], string[], Array<[string, string | null]>, string[]]>([
    ['stays where it stood', ['a', 'c'], ['b'], [['a', null], ['b', 'a'], ['c', 'b']], ['a', 'b', 'c']],
    ['first when it stood first', ['b'], ['a'], [['a', null], ['b', 'a']], ['a', 'b']],
    ['after the nearest record still listed', ['a', 'd'], ['c'], [['a', null], ['b', 'a'], ['c', 'b'], ['d', 'c']], ['a', 'c', 'd']],
    ['a run of kept records keeps its order', ['a'], ['c', 'b'], [['a', null], ['b', 'a'], ['c', 'b']], ['a', 'b', 'c']],
    ['one never listed is left out', ['a'], ['tmp-1'], [['a', null]], ['a']],
    ['one listed again is not doubled', ['a', 'b'], ['b'], [['a', null], ['b', 'a']], ['a', 'b']],
  ])('a record the list no longer holds %s', (_name, order, kept, before, placed) => {
    expect(placeKept(order, kept, new Map(before))).toEqual(placed);
  });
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

  type Entry = { id: string; answer: string; note: string };
  const formOfEntry = (e: Entry) => ({ answer: e.answer, note: e.note });
  const renderOpen = (entries: Entry[] | undefined, reread?: () => Promise<Entry[]>) =>
    renderHook(({ entries }) => useOpenDraft(entries, formOfEntry, { answer: '', note: '' }, { reread }), {
      initialProps: { entries },
    });
  const A = { id: 'a', answer: 'A', note: 'n' };
  const B = { id: 'b', answer: 'B', note: 'm' };

  it.each<[string, boolean, 'restore' | 'discard' | null, { openId: string | null; removed: boolean; isNew: boolean; answer: string }]>([
    ['untouched: the form closes quietly', false, null, { openId: null, removed: false, isNew: false, answer: '' }],
    ['typed: it stays open, removed, with the typing', true, null, { openId: 'a', removed: true, isNew: false, answer: 'typed' }],
    ['typed, then added again: a new record to create', true, 'restore', { openId: 'a', removed: false, isNew: true, answer: 'typed' }],
    ['typed, then let go: the form closes', true, 'discard', { openId: null, removed: false, isNew: false, answer: '' }],
  ])('an open record removed elsewhere, %s', (_name, typed, then, expected) => {
    const { result, rerender } = renderOpen([A, B]);
    act(() => result.current.open(A));
    if (typed) act(() => result.current.update({ answer: 'typed' }));
    rerender({ entries: [B] });
    if (then) act(() => result.current[then]());
    const { answer, ...state } = expected;
    expect(result.current).toMatchObject({ ...state, values: { answer }, dirty: state.openId !== null });
    // A list not read tells nothing: the form stays as it was.
    rerender({ entries: undefined });
    expect(result.current).toMatchObject({ ...state, values: { answer } });
  });

  it('a list that leaves records out (a search) tells nothing of the open one it does not hold', () => {
    const { result, rerender } = renderHook(
      ({ entries }) => useOpenDraft(entries, formOfEntry, { answer: '', note: '' }, { partial: true }),
      { initialProps: { entries: [A, B] } },
    );
    act(() => result.current.open(A));
    act(() => result.current.update({ answer: 'typed' }));
    rerender({ entries: [B] });
    expect(result.current).toMatchObject({ openId: 'a', removed: false, values: { answer: 'typed', note: 'n' } });
  });

  it('a save of the whole record reads it again and sends the typing over the newest stored values', async () => {
    let stored = [A, B];
    const { result, rerender } = renderOpen([A, B], async () => stored);
    act(() => result.current.open(A));
    act(() => result.current.update({ answer: 'typed' }));
    stored = [{ ...A, note: 'changed elsewhere' }, B];
    let sent: Awaited<ReturnType<typeof result.current.fresh>> | undefined;
    await act(async () => void (sent = await result.current.fresh()));
    expect(sent).toEqual({ values: { answer: 'typed', note: 'changed elsewhere' }, removed: false });
    expect(result.current.values).toEqual({ answer: 'typed', note: 'changed elsewhere' });
    stored = [B];
    rerender({ entries: [{ ...A, note: 'changed elsewhere' }, B] });
    await act(async () => void (sent = await result.current.fresh()));
    expect(sent?.removed).toBe(true);
    expect(result.current).toMatchObject({ openId: 'a', removed: true, values: { answer: 'typed' } });
  });

  it('a record the store answers is gone is removed when changed, and stays so until a read holds it again', () => {
    type Cards = Record<string, { name: string }>;
    const { result, rerender } = renderHook(({ stored }) => useDraft<Cards>(stored, {}), {
      initialProps: { stored: { '1': { name: 'one' }, '2': { name: 'two' } } as Cards },
    });
    act(() => result.current.update((c) => ({ ...c, '1': { name: 'typed' } })));
    act(() => result.current.gone('1'));
    act(() => result.current.gone('2'));
    expect(result.current).toMatchObject({ removed: ['1'], values: { '1': { name: 'typed' } } });
    rerender({ stored: { '2': { name: 'two' } } });
    expect(result.current.removed).toEqual(['1']);
    rerender({ stored: { '1': { name: 'back' }, '2': { name: 'two' } } });
    expect(result.current).toMatchObject({ removed: [], values: { '1': { name: 'typed' }, '2': { name: 'two' } } });
  });
});
