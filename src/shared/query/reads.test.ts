import { describe, expect, it, vi } from 'vitest';
import { firstUnread, keptOn, unreadReason, unsureOf, waitingOn } from './facts';
import { dataOf, hasData, mapView, readFailed, viewOf, viewOfAll, type Read, type ReadView } from './reads';

const read = <T,>(data: T | undefined, isError = false, dataUpdatedAt = 0): Read<T> => ({
  data,
  isError,
  error: new Error('locked'),
  refetch: vi.fn(),
  dataUpdatedAt,
});

type State = ReadView<unknown>['state'];
const STATES: readonly State[] = ['loading', 'failed', 'ready', 'kept'];

/** A read in `state`: its data (when it has any), read at `at`. */
const readIn = (state: State, data: unknown, at = 1000): Read<unknown> =>
  read(state === 'ready' || state === 'kept' ? data : undefined, state === 'failed' || state === 'kept', at);

const calls = (r: Read<unknown>) => (r.refetch as ReturnType<typeof vi.fn>).mock.calls.length;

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
  // Every value a read's data can hold, each with and without a failed latest read.
  const DATA: Array<[string, unknown]> = [
    ['no data', undefined],
    ['a zero count', 0],
    ['an empty list', []],
    ['an empty text', ''],
    ['a null record', null],
    ['a list', [1]],
  ];
  const cases = DATA.flatMap(([label, data]) =>
    [false, true].map((isError) => {
      const state: State = data === undefined ? (isError ? 'failed' : 'loading') : isError ? 'kept' : 'ready';
      return [`${label}, ${isError ? 'its latest read failed' : 'no failure'}`, data, isError, state] as const;
    }),
  );

  it.each(cases)('%s: %s', (_case, data, isError, state) => {
    const view = viewOf(read(data, isError, 5000));
    expect(view.state).toBe(state);
    // Data is drawn whenever there is some, fresh or kept; never in its place a stand-in.
    expect(hasData(view)).toBe(data !== undefined);
    expect(dataOf(view)).toBe(data);
  });

  it('keeps the data of a failed re-read with the failure, the time it was read and a way to read again', () => {
    const r = read([1, 2], true, 1_700_000_000_000);
    const view = viewOf(r);
    expect(view).toMatchObject({ state: 'kept', data: [1, 2], error: r.error, since: 1_700_000_000_000 });
    if (view.state === 'kept') view.retry();
    expect(calls(r)).toBe(1);
  });

  it('has no time for kept data whose read time is not known', () => {
    expect(viewOf(read(1, true, 0))).toMatchObject({ state: 'kept', since: null });
  });
});

describe('mapView', () => {
  it.each(STATES)('%s', (state) => {
    const view = viewOf(readIn(state, 2, 7000));
    const mapped = mapView(view, (n) => (n as number) * 10);
    expect(mapped.state).toBe(state);
    expect(dataOf(mapped)).toBe(hasData(view) ? 20 : undefined);
    // A kept view stays kept: its failure, its time and its retry go along.
    if (view.state === 'kept' && mapped.state === 'kept') {
      expect({ since: mapped.since, error: mapped.error, retry: mapped.retry }).toEqual({ since: view.since, error: view.error, retry: view.retry });
    }
  });
});

describe('viewOfAll', () => {
  // Every combination of three reads' states: failed when any failed, loading while any
  // loads, kept when any was kept, else ready; the data of each once all have data.
  const combos = STATES.flatMap((a) => STATES.flatMap((b) => STATES.map((c) => [a, b, c] as const)));

  it.each(combos)('%s, %s and %s', (...states) => {
    const reads = states.map((s, i) => readIn(s, [`d${i}`], 1000 * (3 - i)));
    const view = viewOfAll({ a: reads[0], b: reads[1], c: reads[2] });
    const has = (s: State) => states.includes(s);
    const expected: State = has('failed') ? 'failed' : has('loading') ? 'loading' : has('kept') ? 'kept' : 'ready';
    expect(view.state).toBe(expected);
    if (hasData(view)) expect(view.data).toEqual({ a: ['d0'], b: ['d1'], c: ['d2'] });
    // Its retry reads again each read in the state it takes from them, and no other.
    if (view.state === 'failed' || view.state === 'kept') {
      view.retry();
      expect(reads.map(calls)).toEqual(states.map((s) => (s === view.state ? 1 : 0)));
    }
    // Kept since the oldest of the kept reads.
    if (view.state === 'kept') {
      expect(view.since).toBe(Math.min(...states.flatMap((s, i) => (s === 'kept' ? [1000 * (3 - i)] : []))));
    }
  });

  it('takes the data of reads and of views alike, zeros included', () => {
    expect(viewOfAll({ a: read(0), b: { state: 'ready', data: [] } as ReadView<never[]> })).toEqual({ state: 'ready', data: { a: 0, b: [] } });
  });
});

describe('facts', () => {
  const facts = (...states: State[]) => states.map((s, i) => ({ what: `fact ${'abc'[i]}`, read: readIn(s, i, 1000 + i) }));

  // Columns: the first fact not read, why what stands on them waits, and the kept facts.
  it.each([
    ['every fact fresh', facts('ready', 'ready'), null, null, null],
    ['a kept fact was read: nothing waits on it', facts('ready', 'kept'), null, null, 'fact b'],
    ['one still loading', facts('kept', 'loading'), 'fact b', 'Waiting for fact b…', 'fact a'],
    ['a failure wins over a load', facts('loading', 'kept', 'failed'), 'fact c', "Couldn't load fact c", 'fact b'],
    ['several kept, named together', facts('kept', 'ready', 'kept'), null, null, 'fact a and fact c'],
  ] as const)('%s', (_case, list, unread, reason, kept) => {
    expect(firstUnread(list)?.what ?? null).toBe(unread);
    expect(unreadReason(list)).toBe(reason);
    expect(waitingOn(list)?.reason ?? null).toBe(reason);
    expect(keptOn(list)?.what ?? null).toBe(kept);
    // What leaves them unsure: the unread first, else the kept.
    expect(unsureOf(list)?.reason ?? null).toBe(reason ?? (kept && `May be out of date: couldn't refresh ${kept}`));
  });

  it('keeps a fact named twice once, as one kept view since the oldest, whose retry reads each again', () => {
    const a = read(1, true, 3000);
    const b = read(2, true, 2000);
    const kept = keptOn([
      { what: 'the caps', read: a },
      { what: 'the sign-ins', read: b },
      { what: 'the caps', read: a },
    ]);
    expect(kept).toMatchObject({ what: 'the caps and the sign-ins', view: { state: 'kept', since: 2000 } });
    expect(kept?.facts.map((f) => f.what)).toEqual(['the caps', 'the sign-ins']);
    kept?.view.retry();
    expect([calls(a), calls(b)]).toEqual([1, 1]);
  });
});
