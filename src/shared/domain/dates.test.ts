import { describe, expect, it } from 'vitest';
import { addLocalDays, localDateKey, localDaysBetween, parseBackendDate } from './dates';
import { useFixedZone } from '../test/fixedZone';

// A zone with a daylight-saving change, so local days are not all 24 hours.
useFixedZone('America/New_York');

describe('backend date-time texts', () => {
  it.each([
    ['a blank between date and time', '2026-05-09 14:03:22', '2026-05-09 14:03'],
    ['an ISO text without offset (local)', '2026-05-09T14:03:22', '2026-05-09 14:03'],
    ['a UTC text', '2026-05-09T02:30:00Z', '2026-05-08 22:30'],
    ['a bare date (local midnight, not UTC)', '2026-05-09', '2026-05-09 00:00'],
    ['hours and minutes only', '2026-05-09T07:45', '2026-05-09 07:45'],
    ['fractions of a second and an offset', '2026-05-09T14:03:22.5+02:00', '2026-05-09 08:03'],
  ])('reads %s', (_label, text, local) => {
    const d = parseBackendDate(text)!;
    expect(`${localDateKey(d)} ${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`).toBe(local);
  });

  it.each([[''], ['   '], ['yesterday'], ['2026-02-30'], ['2026-02-30 10:00:00'], ['2026-05-09 24:00:00'], ['2026-05-09 10:60'], [null], [undefined], [1715263402]])('gives null for %j', (text) => {
    expect(parseBackendDate(text)).toBeNull();
  });
});

describe('local calendar days', () => {
  it.each([
    ['across a month end', new Date(2026, 0, 31, 23, 59), 1, '2026-02-01'],
    ['back across a year end', new Date(2026, 0, 1, 0, 30), -1, '2025-12-31'],
    ['across the spring change', new Date(2026, 2, 7, 23, 30), 1, '2026-03-08'],
    ['across the autumn change', new Date(2026, 10, 1, 0, 30), 1, '2026-11-02'],
  ])('steps %s', (_label, from, days, expected) => {
    expect(localDateKey(addLocalDays(from, days))).toBe(expected);
  });

  it('counts whole days between local dates whatever the hour and the clock change', () => {
    expect(localDaysBetween(new Date(2026, 2, 7, 23, 0), new Date(2026, 2, 9, 0, 30))).toBe(2);
    expect(localDaysBetween(new Date(2026, 4, 9, 0, 1), new Date(2026, 4, 9, 23, 59))).toBe(0);
  });
});
