import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor as waitForDom } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { ApiError } from '../api/client';
import { toastFailure } from '../toasts/failure';
import { clearToastsForTests, useToastStore } from '../toasts/store';
import { createQueryClient } from './client';
import { useMutation } from './mutation';

const waitFor = (check: () => void) => waitForDom(check, { interval: 1 });
const toasts = () => useToastStore.getState().toasts.map((t) => `${t.type}: ${t.message}`);

afterEach(() => clearToastsForTests());

type Change = ReturnType<typeof useMutation<unknown, Error, string>>;

/** A change whose calls fail when the test says so, one pending answer per call. */
function renderChange(options: Partial<Parameters<typeof useMutation<unknown, Error, string>>[0]> = {}) {
  const fail = new Map<string, (error: unknown) => void>();
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const hook = renderHook(
    () =>
      useMutation<unknown, Error, string>({
        mutationFn: (call) => new Promise((_resolve, reject) => fail.set(call, reject)),
        ...options,
      }),
    { wrapper },
  );
  const failCall = async (call: string, error: unknown) => {
    await waitFor(() => expect(fail.has(call)).toBe(true));
    act(() => fail.get(call)!(error));
  };
  return { hook, failCall, client };
}

const own = (e: unknown) => toastFailure('start the run', e);
const busy = new ApiError('Board is already running', 409);

describe('failure toasts of a change', () => {
  it.each<[string, (m: Change) => unknown, unknown, string[]]>([
    ['mutate with no handler', (m) => m.mutate('a'), busy, ['error: Board is already running']],
    ['mutate with only onSuccess', (m) => m.mutate('a', { onSuccess: () => {} }), busy, ['error: Board is already running']],
    ['mutate with its own onError', (m) => m.mutate('a', { onError: own }), busy, ["error: Couldn't start the run: Board is already running"]],
    [
      'mutateAsync inside try/catch',
      async (m) => {
        try {
          await m.mutateAsync('a');
        } catch (e) {
          own(e);
        }
      },
      busy,
      ["error: Couldn't start the run: Board is already running"],
    ],
    ['mutate with an empty message', (m) => m.mutate('a'), new Error(''), ['error: unknown error']],
    ['a handler and an empty message', (m) => m.mutate('a', { onError: own }), new ApiError('', 500), ["error: Couldn't start the run: unknown error"]],
    ['mutate failing with something that is not an error', (m) => m.mutate('a'), { detail: 'x' }, ['error: Request failed']],
    ['a cancelled call with its own onError', (m) => m.mutate('a', { onError: own }), new DOMException('aborted', 'AbortError'), []],
  ])('%s gives exactly one toast', async (_label, start, failure, expected) => {
    const { hook, failCall } = renderChange();
    void act(() => void start(hook.result.current));
    await failCall('a', failure);
    await waitFor(() => expect(hook.result.current.isError).toBe(true));
    await waitFor(() => expect(toasts()).toEqual(expected));
  });

  it('leaves the toast to a handler given for every call', async () => {
    const { hook, failCall } = renderChange({ onError: own });
    act(() => hook.result.current.mutate('a'));
    await failCall('a', busy);
    await waitFor(() => expect(toasts()).toEqual(["error: Couldn't start the run: Board is already running"]));
  });

  it('shows the shared toast when the call’s own handler never runs because the screen went away', async () => {
    const { hook, failCall } = renderChange();
    act(() => hook.result.current.mutate('a', { onError: own }));
    hook.unmount();
    await failCall('a', busy);
    await waitFor(() => expect(toasts()).toEqual(['error: Board is already running']));
  });

  it('shows the shared toast for an earlier call whose handler was replaced by a later call', async () => {
    const { hook, failCall } = renderChange();
    act(() => hook.result.current.mutate('first', { onError: own }));
    act(() => hook.result.current.mutate('second', { onError: own }));
    await failCall('first', new Error('first failed'));
    await failCall('second', new Error('second failed'));
    await waitFor(() =>
      expect(toasts()).toEqual(['error: first failed', "error: Couldn't start the run: second failed"]),
    );
  });

  it('keeps a rejected mutateAsync with the caller even after the screen went away', async () => {
    const { hook, failCall } = renderChange();
    let outcome: Promise<unknown> = Promise.resolve();
    act(() => {
      outcome = hook.result.current.mutateAsync('a').catch(own);
    });
    hook.unmount();
    await failCall('a', busy);
    await outcome;
    expect(toasts()).toEqual(["error: Couldn't start the run: Board is already running"]);
  });
});

const sources = import.meta.glob(['../**/*.{ts,tsx}', '!../**/*.test.{ts,tsx}'], {
  query: '?raw',
  import: 'default',
  eager: true,
}) as Record<string, string>;

it('is the one useMutation the screens use', () => {
  const fromLibrary = /import\s*\{[^}]*\buseMutation\b[^}]*\}\s*from\s*['"]@tanstack\/react-query['"]/;
  const bypassing = Object.entries(sources)
    .filter(([path, text]) => !path.includes('/query/') && !path.startsWith('./') && fromLibrary.test(text))
    .map(([path]) => path);
  expect(Object.keys(sources).length).toBeGreaterThan(20);
  expect(bypassing).toEqual([]);
});
