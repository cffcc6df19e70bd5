import { describe, expect, it } from 'vitest';
import { asObject, bool, flag, listMember, num, records, scalarText, text, textList, textOrNull, valueText } from './json';

const nested = { a: { b: 1 } };
const EDGES: [string, unknown][] = [
  ['null', null],
  ['undefined', undefined],
  ["''", ''],
  ["'  '", '  '],
  ["'7'", '7'],
  ['0', 0],
  ['2.5', 2.5],
  ['NaN', NaN],
  ['Infinity', Infinity],
  ['false', false],
  ['true', true],
  ['1', 1],
  ['an array', ['x']],
  ['a nested object', nested],
];

// Each reader's answer for the edge inputs above, in that order.
const EXPECTED: Record<string, unknown[]> = {
  asObject: [null, null, null, null, null, null, null, null, null, null, null, null, null, nested],
  text: ['', '', '', '  ', '7', '', '', '', '', '', '', '', '', ''],
  'text(v, null)': [null, null, '', '  ', '7', null, null, null, null, null, null, null, null, null],
  textOrNull: [null, null, null, '  ', '7', null, null, null, null, null, null, null, null, null],
  scalarText: ['', '', '', '  ', '7', '0', '2.5', '', '', '', '', '1', '', ''],
  valueText: ['', '', '', '  ', '7', '0', '2.5', 'NaN', 'Infinity', 'false', 'true', '1', 'x', '[object Object]'],
  num: [0, 0, 0, 0, 0, 0, 2.5, 0, 0, 0, 0, 1, 0, 0],
  'num(v, null)': [null, null, null, null, null, 0, 2.5, null, null, null, null, 1, null, null],
  'bool(v, null)': [null, null, null, null, null, null, null, null, null, false, true, null, null, null],
  flag: [false, false, false, false, false, false, false, false, false, false, true, true, false, false],
  records: [[], [], [], [], [], [], [], [], [], [], [], [], [], []],
  textList: [[], [], [], [], [], [], [], [], [], [], [], [], ['x'], []],
};

const READERS: Record<string, (v: unknown) => unknown> = {
  asObject,
  text: (v) => text(v),
  'text(v, null)': (v) => text(v, null),
  textOrNull,
  scalarText,
  valueText,
  num: (v) => num(v),
  'num(v, null)': (v) => num(v, null),
  'bool(v, null)': (v) => bool(v, null),
  flag,
  records,
  textList,
};

describe('answer readers', () => {
  it.each(Object.keys(READERS))('%s reads the edge inputs by its one rule', (name) => {
    const got = EDGES.map(([, v]) => READERS[name](v));
    expect(Object.fromEntries(EDGES.map(([label], i) => [label, got[i]]))).toEqual(
      Object.fromEntries(EDGES.map(([label], i) => [label, EXPECTED[name][i]])),
    );
  });

  it('keeps a string fallback apart from an empty string', () => {
    expect(text('', 'unknown')).toBe('');
    expect(text(3, 'unknown')).toBe('unknown');
    expect(num('3', 7)).toBe(7);
  });

  it('reads the records of a list, dropping what is no record', () => {
    const list = [{ id: 1 }, null, ['nested'], 'x', 2, { id: 2, tags: ['a'] }];
    expect(records(list)).toEqual([{ id: 1 }, { id: 2, tags: ['a'] }]);
    expect(textList(['a', 1, null, 'b', ['c']])).toEqual(['a', 'b']);
    expect(listMember({ items: list }, 'items')).toEqual([{ id: 1 }, { id: 2, tags: ['a'] }]);
    expect(listMember({ items: { id: 1 } }, 'items')).toEqual([]);
    expect(listMember([{ items: list }], 'items')).toEqual([]);
  });
});
