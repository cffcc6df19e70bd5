import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor as waitForDom } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { ApiError } from '../api/client';
import { toastFailure } from '../toasts/failure';
import { addToast, clearToastsForTests, useToastStore } from '../toasts/store';
import { createQueryClient } from './client';
import { useMutation } from './mutation';

const waitFor = (check: () => void) => waitForDom(check, { interval: 1 });
const toasts = () => useToastStore.getState().toasts.map((t) => `${t.type}: ${t.message}`);

afterEach(() => clearToastsForTests());

type Change = ReturnType<typeof useMutation<unknown, Error, string>>;

/** A change whose calls fail or answer when the test says so, one pending answer per call. */
function renderChange(options: Partial<Parameters<typeof useMutation<unknown, Error, string>>[0]> = {}) {
  const fail = new Map<string, (error: unknown) => void>();
  const answer = new Map<string, (data: unknown) => void>();
  const sent: string[] = [];
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const hook = renderHook(
    () =>
      useMutation<unknown, Error, string>({
        mutationFn: (call) =>
          new Promise((resolve, reject) => {
            sent.push(call);
            fail.set(call, reject);
            answer.set(call, resolve);
          }),
        ...options,
      }),
    { wrapper },
  );
  const failCall = async (call: string, error: unknown) => {
    await waitFor(() => expect(fail.has(call)).toBe(true));
    act(() => fail.get(call)!(error));
  };
  const answerCall = async (call: string, data: unknown) => {
    await waitFor(() => expect(answer.has(call)).toBe(true));
    act(() => answer.get(call)!(data));
  };
  return { hook, failCall, answerCall, sent, client };
}

const own = (e: unknown) => toastFailure('start the run', e);
const busy = new ApiError('Board is already running', 409);
const cv = new File(['%PDF'], 'cv.pdf');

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

  it('shows the shared toast when a screen that words every failure went away before its call failed', async () => {
    const { hook, failCall } = renderChange({ meta: { handlesError: true } });
    act(() => hook.result.current.mutate('a', { onError: own }));
    hook.unmount();
    await failCall('a', busy);
    await waitFor(() => expect(toasts()).toEqual(['error: Board is already running']));
  });

  it.each([
    ['answers', 'success: Saved'],
    ['fails', "error: Couldn't start the run: Board is already running"],
  ])('reports the outcome of a call that %s after the screen went away with the handlers of its options', async (how, expected) => {
    const { hook, failCall, answerCall } = renderChange({
      meta: { handlesError: true },
      onSuccess: () => addToast('success', 'Saved'),
      onError: own,
    });
    act(() => hook.result.current.mutate('a', { onSuccess: () => addToast('info', 'screen state') }));
    hook.unmount();
    if (how === 'answers') await answerCall('a', null);
    else await failCall('a', busy);
    await waitFor(() => expect(toasts()).toEqual([expected]));
  });

  it('runs the handler of an earlier call that a later call overtook', async () => {
    const { hook, failCall } = renderChange();
    act(() => hook.result.current.mutate('first', { onError: own }));
    act(() => hook.result.current.mutate('second', { onError: own }));
    await failCall('first', new Error('first failed'));
    await failCall('second', new Error('second failed'));
    await waitFor(() =>
      expect(toasts()).toEqual([
        "error: Couldn't start the run: first failed",
        "error: Couldn't start the run: second failed",
      ]),
    );
  });

  it('shows the shared toast for an overtaken call that fails after the screen went away', async () => {
    const { hook, failCall } = renderChange({ meta: { handlesError: false } });
    act(() => hook.result.current.mutate('first', { onError: own }));
    act(() => hook.result.current.mutate('second', { onError: own }));
    hook.unmount();
    await failCall('first', busy);
    await waitFor(() => expect(toasts()).toEqual(['error: Board is already running']));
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

describe('calls side by side', () => {
  it('gives each running call its own state and its own outcome, whatever starts after it', async () => {
    const { hook, failCall, answerCall } = renderChange({ meta: { handlesError: true } });
    const outcomes: string[] = [];
    const row = (name: string) => ({
      onSuccess: (data: unknown) => outcomes.push(`${name}: ${String(data)}`),
      onError: (e: Error) => outcomes.push(`${name} failed: ${e.message}`),
      onSettled: () => outcomes.push(`${name} settled`),
    });
    act(() => hook.result.current.mutate('indeed', row('indeed')));
    act(() => hook.result.current.mutate('glassdoor', row('glassdoor')));
    await waitFor(() => expect(hook.result.current.running).toEqual(['indeed', 'glassdoor']));
    await answerCall('glassdoor', 'freed 1000');
    await waitFor(() => expect(hook.result.current.running).toEqual(['indeed']));
    await failCall('indeed', busy);
    await waitFor(() => expect(hook.result.current.running).toEqual([]));
    expect(outcomes).toEqual([
      'glassdoor: freed 1000',
      'glassdoor settled',
      'indeed failed: Board is already running',
      'indeed settled',
    ]);
    expect(toasts()).toEqual([]);
  });

  it.each<[string, (m: Change) => void, string[]]>([
    ['the same call twice', (m) => (m.mutate('save'), m.mutate('save')), ['save']],
    ['the same call twice, each with handlers', (m) => (m.mutate('save', { onError: own }), m.mutate('save', { onError: own })), ['save']],
    ['the same mutateAsync twice', (m) => (void m.mutateAsync('save').catch(own), void m.mutateAsync('save').catch(own)), ['save']],
    ['mutate, then the same mutateAsync', (m) => (m.mutate('save'), void m.mutateAsync('save').catch(own)), ['save']],
    ['two different calls', (m) => (m.mutate('a'), m.mutate('b')), ['a', 'b']],
    ['a call back after another one started', (m) => (m.mutate('a'), m.mutate('b'), m.mutate('a')), ['a', 'b', 'a']],
  ])('%s while running', async (_label, press, expected) => {
    const { hook, sent } = renderChange();
    act(() => press(hook.result.current));
    await waitFor(() => expect(hook.result.current.running).toHaveLength(expected.length));
    expect(sent).toEqual(expected);
    expect(toasts()).toEqual([]);
  });

  it.each<[string, () => unknown, () => unknown, number]>([
    ['equal objects', () => ({ id: 4, form: { name: 'Sign off' } }), () => ({ id: 4, form: { name: 'Sign off' } }), 1],
    ['objects that differ deep down', () => ({ id: 4, tags: ['a'] }), () => ({ id: 4, tags: ['b'] }), 2],
    ['one file twice', () => ({ file: cv }), () => ({ file: cv }), 1],
    ['two different files', () => ({ file: cv }), () => ({ file: new File(['other'], 'other.pdf') }), 2],
    ['two different actions', () => () => 'set default', () => () => 'delete', 2],
  ])('%s, the second while the first runs', async (_label, first, second, calls) => {
    const sent: unknown[] = [];
    const client = createQueryClient();
    const { result } = renderHook(
      () => useMutation<unknown, Error, unknown>({ mutationFn: (v) => new Promise(() => sent.push(v)) }),
      { wrapper: ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider> },
    );
    act(() => (result.current.mutate(first()), result.current.mutate(second())));
    await waitFor(() => expect(result.current.running).toHaveLength(calls));
    expect(sent).toHaveLength(calls);
  });

  it('gives a repeated mutateAsync the answer of the call still running', async () => {
    const { hook, answerCall } = renderChange();
    let answers: Promise<unknown[]> = Promise.resolve([]);
    act(() => {
      answers = Promise.all([hook.result.current.mutateAsync('save'), hook.result.current.mutateAsync('save')]);
    });
    await answerCall('save', 'saved');
    expect(await answers).toEqual(['saved', 'saved']);
  });

  it('sends the same call again once the first has answered', async () => {
    const { hook, answerCall, sent } = renderChange();
    act(() => hook.result.current.mutate('save'));
    await answerCall('save', 'ok');
    await waitFor(() => expect(hook.result.current.running).toEqual([]));
    act(() => hook.result.current.mutate('save'));
    await waitFor(() => expect(sent).toEqual(['save', 'save']));
  });
});

const sources = import.meta.glob(['../../**/*.{ts,tsx}', '!../../**/*.test.{ts,tsx}'], {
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
