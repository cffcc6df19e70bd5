import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { changedFields, rebase, sameValue, useDraft } from './draft';

describe('a form over what is stored', () => {
  it.each<[unknown, unknown, boolean]>([
    ['a', 'a', true],
    [['x', 'y'], ['x', 'y'], true],
    [['x'], ['x', 'y'], false],
    [{ a: [1] }, { a: [1] }, true],
    [{ a: 1 }, { a: 1, b: 2 }, false],
    [null, false, false],
  ])('%j equals %j: %s', (a, b, same) => {
    expect(sameValue(a, b)).toBe(same);
  });

  it('takes a new read into the fields the user left alone and keeps the others', () => {
    const base = { name: 'Ann', city: 'Cary', tags: ['a'] };
    const draft = { name: 'Anne', city: 'Cary', tags: ['a'] };
    const incoming = { name: 'Ann B', city: 'Durham', tags: ['a', 'b'] };
    expect(changedFields(base, draft)).toEqual(['name']);
    expect(rebase(base, draft, incoming)).toEqual({ name: 'Anne', city: 'Durham', tags: ['a', 'b'] });
  });

  it('keeps unsaved typing across reads and follows reads again once saved', () => {
    const { result, rerender } = renderHook(({ stored }) => useDraft(stored, { text: '' }), {
      initialProps: { stored: undefined as { text: string } | undefined },
    });
    rerender({ stored: { text: 'stored' } });
    expect(result.current).toMatchObject({ values: { text: 'stored' }, dirty: false });

    act(() => result.current.update({ text: 'typed' }));
    rerender({ stored: { text: 'stored elsewhere' } });
    expect(result.current).toMatchObject({ values: { text: 'typed' }, dirty: true });

    act(() => result.current.markSaved({ text: 'typed' }));
    expect(result.current.dirty).toBe(false);
    rerender({ stored: { text: 'changed later' } });
    expect(result.current.values.text).toBe('changed later');
  });
});
