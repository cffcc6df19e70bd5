import { describe, expect, it } from 'vitest';
import { asOfText, keptSentence } from './keptText';

// Local times: the mark speaks the user's own clock.
const at = (y: number, mo: number, d: number, h: number, mi: number) => new Date(y, mo - 1, d, h, mi).getTime();
const NOW = new Date(2026, 4, 9, 16, 30);

describe('asOfText', () => {
  it.each([
    ['read earlier today, 12-hour', at(2026, 5, 9, 10, 42), true, /^as of 10:42\sAM$/],
    ['read earlier today, 24-hour', at(2026, 5, 9, 10, 5), false, /^as of 10:05$/],
    ['read in the afternoon, 24-hour', at(2026, 5, 9, 14, 7), false, /^as of 14:07$/],
    // A time alone would read as today's.
    ['read yesterday: with its date', at(2026, 5, 8, 23, 59), false, /^as of May 8, 2026, 23:59$/],
    ['read on another day, 12-hour', at(2026, 4, 30, 9, 1), true, /^as of Apr 30, 2026, 9:01\sAM$/],
    ['no time known', null, true, /^as last read$/],
    ['a time that is no date', Number.NaN, true, /^as last read$/],
  ] as const)('%s', (_case, since, hour12, said) => {
    expect(asOfText(since, NOW, hour12)).toMatch(said);
  });
});

describe('keptSentence', () => {
  it.each([
    ['the reason of an error', new Error('The store is locked'), "Couldn't refresh the platforms — as of 10:42: The store is locked"],
    ['a failure with no text', new Error(''), "Couldn't refresh the platforms — as of 10:42: unknown error"],
    ['a rejection with a text', 'Busy', "Couldn't refresh the platforms — as of 10:42: Busy"],
  ])('%s', (_case, error, said) => {
    expect(keptSentence('the platforms', error, 'as of 10:42')).toBe(said);
  });
});
