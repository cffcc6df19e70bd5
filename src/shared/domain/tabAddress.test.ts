import { describe, expect, it } from 'vitest';
import { tabAddress, tabOfSearch } from './tabAddress';

const IDS = ['profile', 'skills', 'ai-voice'] as const;

describe('tab addresses', () => {
  it.each<[string, string, (typeof IDS)[number] | undefined, string]>([
    ['no query', '', undefined, 'profile'],
    ['a known tab', '?tab=skills', undefined, 'skills'],
    ['a tab with a dash', '?tab=ai-voice', undefined, 'ai-voice'],
    ['the first tab named', '?tab=profile', 'skills', 'profile'],
    ['an unknown tab', '?tab=nope', undefined, 'profile'],
    ['letters of another case', '?tab=Skills', undefined, 'profile'],
    ['an empty tab', '?tab=', undefined, 'profile'],
    ['a name of the object prototype', '?tab=toString', undefined, 'profile'],
    ['other parameters only', '?x=skills', undefined, 'profile'],
    ['no query, with a fallback', '', 'ai-voice', 'ai-voice'],
    ['an unknown tab, with a fallback', '?tab=nope', 'ai-voice', 'ai-voice'],
  ])('%s', (_name, search, fallback, tab) => {
    expect(tabOfSearch(IDS, search, fallback)).toBe(tab);
  });

  it.each([
    ['profile', '/background'],
    ['skills', '/background?tab=skills'],
    ['ai-voice', '/background?tab=ai-voice'],
  ] as const)('%s stands at %s, which opens it again', (tab, address) => {
    expect(tabAddress('/background', IDS, tab)).toBe(address);
    expect(tabOfSearch(IDS, address.slice('/background'.length))).toBe(tab);
  });
});
