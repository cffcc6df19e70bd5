import { describe, expect, it } from 'vitest';
import { readFailed } from './LoadFailed';

describe('readFailed', () => {
  it.each([
    ['failed before any data', { isError: true, data: undefined }, true],
    ['a failed refetch keeping a list', { isError: true, data: [] }, false],
    ['a failed refetch keeping a zero count', { isError: true, data: 0 }, false],
    ['a failed refetch keeping an empty text', { isError: true, data: '' }, false],
    ['a failed refetch keeping a null record', { isError: true, data: null }, false],
    ['still loading', { isError: false, data: undefined }, false],
  ] as const)('%s', (_case, query, failed) => {
    expect(readFailed(query)).toBe(failed);
  });
});
