import { describe, expect, it } from 'vitest';
import { countOf, firstChars, wordFor } from './countText';

describe('count texts', () => {
  it.each([
    [0, 'job', undefined, '0 jobs', 'jobs'],
    [1, 'job', undefined, '1 job', 'job'],
    [2, 'new email', undefined, '2 new emails', 'new emails'],
    [1, 'entry', 'entries', '1 entry', 'entry'],
    [3, 'work entry', 'work entries', '3 work entries', 'work entries'],
    [-1, 'day', undefined, '-1 days', 'days'],
  ])('%i × %s', (n, singular, plural, counted, word) => {
    expect(countOf(n, singular, plural)).toBe(counted);
    expect(wordFor(n, singular, plural)).toBe(word);
  });
});

describe('firstChars', () => {
  it('cuts by characters, not by UTF-16 units', () => {
    expect(firstChars('a😀b', 2)).toEqual({ text: 'a😀', cut: true });
    expect(firstChars('ab', 2)).toEqual({ text: 'ab', cut: false });
  });
});
