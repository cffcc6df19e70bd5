import { describe, expect, it } from 'vitest';
import { browserBanner } from './browserBanner';

describe('the browser-required banner', () => {
  it.each<[string, unknown, boolean, object | null]>([
    ['Chrome missing', { available: false, hint: ' Install it for all users. ' }, false, { hint: 'Install it for all users.' }],
    ['Chrome missing, no hint', { available: false, hint: '' }, false, { hint: null }],
    ['Chrome there', { available: true }, false, null],
    ['an answer without `available`', { hint: 'x' }, false, null],
    ['a falsy value that is not false', { available: 0 }, false, null],
    ['no answer (the check failed)', undefined, false, null],
    ['closed in this session', { available: false }, true, null],
  ])('%s', (_name, check, dismissed, shown) => {
    expect(browserBanner(check, dismissed)).toEqual(shown);
  });
});
