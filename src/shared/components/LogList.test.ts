import { describe, expect, it } from 'vitest';
import { endAtGesture, type HeightAt } from './LogList';

// Lines pour in: the list grows by 200 px every 250 ms from t=0.
const flood: HeightAt[] = Array.from({ length: 12 }, (_, i) => ({ at: i * 250, height: 1000 + i * 200 }));

describe('endAtGesture', () => {
  it.each([
    ['nothing logged: the height now', [], 2000, 3400, 3400],
    ['a gesture late in a flood: the height a second before it', flood, 2500, 3400, 2200],
    ['a gesture at the start: the first height known', flood, 100, 3400, 1000],
    ['the list cut short after the gesture (filter, clear): the smaller height', [...flood, { at: 2800, height: 400 }], 2500, 400, 400],
    ['a quiet list: its one height', [{ at: 0, height: 900 }], 60_000, 900, 900],
  ] as const)('%s', (_case, log, at, now, end) => {
    expect(endAtGesture(log, at, now)).toBe(end);
  });
});
