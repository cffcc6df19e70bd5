import { describe, expect, it, vi } from 'vitest';
import { groupJudged, judge, type Judged, type Unknown } from './judge';
import type { ReadView } from './reads';

type Inputs = Record<'a' | 'b' | 'c', boolean>;
type State = 'ready' | 'loading' | 'failed';

const viewAs = (state: State): ReadView<unknown> =>
  state === 'ready' ? { state, data: true } : state === 'loading' ? { state } : { state, error: new Error('locked'), retry: vi.fn() };

/** Each input read as `states` says; an unread one could turn out true or false. */
const unknowns = (states: Partial<Record<keyof Inputs, State>>): Unknown<Inputs>[] =>
  (['a', 'b', 'c'] as const).map((k) => ({
    fact: { what: k, read: viewAs(states[k] ?? 'ready') },
    ways: [true, false].map((v) => (w: Inputs) => ({ ...w, [k]: v })),
  }));

const FALSE: Inputs = { a: false, b: false, c: false };
const said = (j: Judged<unknown>) => (j.state === 'known' ? { known: j.value } : { values: j.values, waitsOn: j.facts.map((f) => f.what), reason: j.reason });

describe('judge', () => {
  it.each([
    ['every input read', FALSE, (w: Inputs) => w.a, {}, { known: false }],
    ['an unread input the rule does not read', FALSE, (w: Inputs) => w.a, { b: 'loading', c: 'failed' }, { known: false }],
    [
      'an unread input that changes it',
      FALSE,
      (w: Inputs) => w.a,
      { a: 'loading', b: 'failed' },
      { values: [true, false], waitsOn: ['a'], reason: 'Waiting for a…' },
    ],
    // b matters only while c is true, and c could be.
    [
      'inputs that change it only together',
      FALSE,
      (w: Inputs) => w.b && w.c,
      { b: 'loading', c: 'failed' },
      { values: [true, false], waitsOn: ['b', 'c'], reason: "Couldn't load c" },
    ],
    // With a read as true, no answer of b changes "a or b".
    ['an input every answer of which is outweighed', { ...FALSE, a: true }, (w: Inputs) => w.a || w.b, { b: 'failed' }, { known: true }],
  ] as const)('%s', (_label, inputs, rule, states, expected) => {
    expect(said(judge(inputs, unknowns(states), rule))).toEqual(expected);
  });
});

describe('groupJudged', () => {
  const known = (value: string): Judged<string> => ({ state: 'known', value });
  const unread = (values: string[], state: 'loading' | 'failed'): Judged<string> => ({
    state: 'unread',
    values,
    facts: [{ what: `the ${values.join(' or ')} read`, read: viewAs(state) }],
    view: viewAs(state),
    what: `the ${values.join(' or ')} read`,
    reason: '',
  });

  it('places the known rows in order, sets the unread apart, and lets a count wait only for rows that could join it', () => {
    const rows: Array<[string, Judged<string>]> = [
      ['r1', known('later')],
      ['r2', unread(['first', 'later'], 'loading')],
      ['r3', known('first')],
      ['r4', unread(['middle', 'first'], 'failed')],
      ['r5', known('last')],
    ];
    const { groups, apart, waiting } = groupJudged(rows, ([, j]) => j, ['first', 'middle', 'later', 'last']);
    expect(groups.map((g) => [g.group, g.rows.map(([name]) => name), g.waiting?.view.state ?? 'exact'])).toEqual([
      ['first', ['r3'], 'failed'],
      // "middle" holds no known row: r4 shows apart, not as a group of its own.
      ['later', ['r1'], 'loading'],
      ['last', ['r5'], 'exact'],
    ]);
    expect(apart.map(([name]) => name)).toEqual(['r2', 'r4']);
    expect(waiting).toMatchObject({ what: 'the middle or first read', reason: "Couldn't load the middle or first read" });
  });
});
