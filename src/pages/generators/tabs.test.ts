import { describe, expect, it } from 'vitest';
import { resolveTab, tabAddress } from './tabs';

describe('generators tabs', () => {
  it.each([
    ['/generators', '', 'cover-letter'],
    ['/generators', '?tab=email', 'email'],
    ['/generators', '?tab=ai-voice', 'ai-voice'],
    ['/generators', '?tab=cover-letter', 'cover-letter'],
    ['/generators', '?tab=nonsense', 'cover-letter'],
    ['/generators', '?tab=EMAIL', 'cover-letter'],
    ['/settings/ai-voice', '', 'ai-voice'],
    ['/settings/ai-voice', '?tab=email', 'email'],
    ['/settings/ai-voice', '?tab=bogus', 'ai-voice'],
    ['/settings/ai-voice/more', '', 'ai-voice'],
  ])('%s%s opens %s', (path, search, tab) => {
    expect(resolveTab(path, search)).toBe(tab);
  });

  it.each([
    ['cover-letter', '/generators'],
    ['email', '/generators?tab=email'],
    ['ai-voice', '/generators?tab=ai-voice'],
  ] as const)('choosing %s shows %s, which opens that tab again', (tab, address) => {
    expect(tabAddress(tab)).toBe(address);
    const [path, query = ''] = address.split('?');
    expect(resolveTab(path, query ? `?${query}` : '')).toBe(tab);
  });
});
