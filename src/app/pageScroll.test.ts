import { describe, expect, it } from 'vitest';
import { ScrollMemory, scrollOnArrival, type Arrival, type Spots } from './pageScroll';

describe('scrollOnArrival', () => {
  it.each<[string, Arrival, string | null, string, Spots, number]>([
    ['a link to another page opens it at its top', 'PUSH', '/settings', '/scheduling', { leaving: 900, now: 267 }, 0],
    ['so does a page reached again by a link, wherever it was left', 'PUSH', '/settings', '/scheduling', { arriving: 640, now: 0 }, 0],
    ['a redirect to another page', 'REPLACE', '/jobs', '/analytics', { now: 0 }, 0],
    ['a tab chosen in the tab bar keeps the page where it stood', 'REPLACE', '/background', '/background', { leaving: 60, now: 60 }, 60],
    ['even when the new tab drew shorter at first', 'REPLACE', '/background', '/background', { leaving: 60, now: 0 }, 60],
    ['and when the page scrolled just before the address changed', 'REPLACE', '/', '/', { leaving: 0, now: 540 }, 540],
    ['a link to another tab of the same page keeps it too', 'PUSH', '/background', '/background', { leaving: 300, now: 300 }, 300],
    ['Back and Forward return to where the entry was left', 'POP', '/scheduling', '/settings', { arriving: 640, now: 0 }, 640],
    ['an entry left before the window kept track opens at the top', 'POP', '/scheduling', '/settings', { now: 120 }, 0],
    ['the first page shown opens at the top', 'PUSH', null, '/', { now: 0 }, 0],
  ])('%s', (_case, arrival, from, to, spots, top) => {
    expect(scrollOnArrival(arrival, from, to, spots)).toBe(top);
  });
});

describe('ScrollMemory', () => {
  it('keeps the newest spots, a spot set again counting as new', () => {
    const memory = new ScrollMemory(2);
    memory.set('a', 1);
    memory.set('b', 2);
    memory.set('a', 3);
    memory.set('c', 4);
    expect(['a', 'b', 'c'].map((k) => memory.get(k))).toEqual([3, undefined, 4]);
  });
});
