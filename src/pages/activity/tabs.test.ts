import { describe, expect, it } from 'vitest';
import { initialTab, tabAddress } from './tabs';

describe('activity tabs', () => {
  it.each([
    ['/analytics', '', 'analytics'],
    ['/jobs', '', 'jobs'],
    ['/risk', '', 'risk'],
    ['/analytics', '?tab=risk', 'risk'],
    ['/jobs', '?tab=analytics', 'analytics'],
    ['/risk', '?tab=nope', 'risk'],
  ])('%s%s opens %s', (path, search, tab) => {
    expect(initialTab(path, search)).toBe(tab);
  });

  it.each([
    ['analytics', '/analytics'],
    ['jobs', '/analytics?tab=jobs'],
    ['risk', '/analytics?tab=risk'],
  ] as const)('the %s tab stands at %s', (tab, address) => {
    expect(tabAddress(tab)).toBe(address);
  });
});
