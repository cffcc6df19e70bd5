import { describe, expect, it } from 'vitest';
import { crossingSeconds, dailyOrder, epochDay, VERSES } from './verses';

describe('the ticker', () => {
  it('orders the list by the day alone: the same all day, a permutation, another order the next day', () => {
    const morning = epochDay(new Date('2026-05-01T00:30:00Z'));
    const evening = epochDay(new Date('2026-05-01T23:30:00Z'));
    expect(evening).toBe(morning);
    const today = dailyOrder(VERSES, morning);
    expect(dailyOrder(VERSES, evening)).toEqual(today);
    expect([...today].sort((a, b) => a.reference.localeCompare(b.reference))).toEqual(
      [...VERSES].sort((a, b) => a.reference.localeCompare(b.reference)),
    );
    const week = Array.from({ length: 7 }, (_, d) => dailyOrder(VERSES, morning + d).map((v) => v.reference).join('|'));
    expect(new Set(week).size).toBe(7);
  });

  it.each([
    [600, 200, 40],
    [0, 200, 40],
    [1000, 0, 50],
  ])('a container of %i px and a text of %i px take %i s at 20 px/s', (container, text, seconds) => {
    expect(crossingSeconds(container, text)).toBe(seconds);
  });
});
