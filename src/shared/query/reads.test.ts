import { describe, expect, it, vi } from 'vitest';
import { readFailed, unreadReason, viewOf, viewOfAll, type Read } from './reads';

const read = <T,>(data: T | undefined, isError = false): Read<T> => ({ data, isError, error: new Error('locked'), refetch: vi.fn() });

describe('readFailed', () => {
  it.each([
    ['failed before any data', { isError: true, data: undefined }, true],
    ['a failed refetch keeping a list', { isError: true, data: [] }, false],
    ['a failed refetch keeping a zero count', { isError: true, data: 0 }, false],
    ['a failed refetch keeping an empty text', { isError: true, data: '' }, false],
    ['a failed refetch keeping a null record', { isError: true, data: null }, false],
    ['still loading', { isError: false, data: undefined }, false],
  ] as const)('%s', (_case, query, failed) => {
    expect(readFailed(query)).toBe(failed);
  });
});

describe('viewOf', () => {
  it.each([
    ['loading', read(undefined), 'loading'],
    ['failed before any data', read(undefined, true), 'failed'],
    ['a zero count is data', read(0), 'ready'],
    ['an empty list is data', read([]), 'ready'],
    ['a failed refetch keeps its data', read([1], true), 'ready'],
  ] as Array<[string, Read<unknown>, string]>)('%s', (_case, r, state) => {
    expect(viewOf(r).state).toBe(state);
  });
});

describe('viewOfAll', () => {
  it('is failed when any failed, and its retry reads every failed one again', () => {
    const a = read(undefined, true);
    const b = read(undefined);
    const c = read(undefined, true);
    const view = viewOfAll({ a, b, c });
    expect(view.state).toBe('failed');
    if (view.state === 'failed') view.retry();
    expect([a.refetch, b.refetch, c.refetch].map((f) => (f as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([1, 0, 1]);
  });

  it.each([
    ['loading while any loads', { a: read(1), b: read<number>(undefined) }, { state: 'loading' }],
    ['the data of each once all answered, zeros included', { a: read(0), b: read([]) }, { state: 'ready', data: { a: 0, b: [] } }],
  ])('%s', (_case, reads, view) => {
    expect(viewOfAll(reads)).toEqual(view);
  });
});

describe('unreadReason', () => {
  it.each([
    ['every fact read', [read(0), read([])], null],
    ['one still loading', [read(0), read(undefined)], 'Waiting for the caps…'],
    ['a failure wins over a load', [read(undefined), read(undefined, true)], "Couldn't load the caps"],
  ])('%s', (_case, reads, reason) => {
    expect(unreadReason(reads.map((r) => ({ what: 'the caps', read: r })))).toBe(reason);
  });
});
