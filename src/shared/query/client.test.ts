import { afterEach, describe, expect, it } from 'vitest';
import { ApiError } from '../api/client';
import { clearToastsForTests, useToastStore } from '../toasts/store';
import { createQueryClient } from './client';

const toasts = () => useToastStore.getState().toasts.map((t) => `${t.type}: ${t.message}`);

afterEach(() => clearToastsForTests());

describe('query client', () => {
  it('never retries, never refetches on focus, never polls in the background', () => {
    const q = createQueryClient().getDefaultOptions().queries!;
    expect(q.retry).toBe(false);
    expect(q.refetchOnWindowFocus).toBe(false);
    expect(q.refetchIntervalInBackground).toBe(false);
  });

  it.each([
    ['an error object', new ApiError('Platform is already running', 409), ['error: Platform is already running']],
    ['something that is not an error', { nope: true }, ['error: Request failed']],
    ['a cancelled request', new DOMException('The operation was aborted.', 'AbortError'), []],
  ])('shows one shared toast for a failed change with %s', async (_label, failure, expected) => {
    const client = createQueryClient();
    const m = client.getMutationCache().build(client, { mutationFn: () => Promise.reject(failure) });
    await m.execute(undefined).catch(() => {});
    expect(toasts()).toEqual(expected);
  });

  it('leaves the toast to a screen that handles the failure itself', async () => {
    const client = createQueryClient();
    const own = client.getMutationCache().build(client, {
      mutationFn: () => Promise.reject(new Error('x')),
      onError: () => {},
    });
    const flagged = client.getMutationCache().build(client, {
      mutationFn: () => Promise.reject(new Error('y')),
      meta: { handlesError: true },
    });
    await own.execute(undefined).catch(() => {});
    await flagged.execute(undefined).catch(() => {});
    expect(toasts()).toEqual([]);
  });

  it('refreshes every query under the named domains after a successful change', async () => {
    const client = createQueryClient();
    const keys = [['platforms', 'list'], ['settings'], ['settings', 'inbox'], ['settings', 'inbox', 'gmail'], ['settings', 'speed']];
    for (const key of keys) client.setQueryData(key, {});
    const m = client.getMutationCache().build(client, {
      mutationFn: () => Promise.resolve({}),
      meta: { invalidates: [['platforms'], ['settings', 'inbox']] },
    });
    await m.execute(undefined);
    expect(keys.map((key) => client.getQueryState(key)?.isInvalidated)).toEqual([true, false, true, true, false]);
  });
});
