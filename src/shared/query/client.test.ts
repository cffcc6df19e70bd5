import { QueryObserver, type QueryClient } from '@tanstack/react-query';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError, APIClient } from '../api/client';
import { installFakeBackend } from '../api/fakeBackend';
import { clearToastsForTests, useToastStore } from '../toasts/store';
import { createQueryClient, rereadFailedQueries, rereadFailedWhenBackendAnswers } from './client';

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

describe('reading the failed reads again', () => {
  type Step = 'old' | 'fail' | 'hang';
  interface Case {
    name: string;
    /** What the read did before the press, in order; "hang" is a read still going (waiting out a retry delay). */
    before: Step[];
    shown: 'on screen' | 'waiting on another read' | 'not shown';
    /** Read again with the press, once next shown, or left as it was. */
    after: 'now' | 'when shown' | 'untouched';
  }
  const CASES: Case[] = [
    { name: 'failed, on screen', before: ['fail'], shown: 'on screen', after: 'now' },
    { name: 'failed, its data kept', before: ['old', 'fail'], shown: 'on screen', after: 'now' },
    { name: 'failed, reading again (a poll waiting out its retry delay)', before: ['fail', 'hang'], shown: 'on screen', after: 'now' },
    { name: 'failed, no longer shown, still reading again', before: ['fail', 'hang'], shown: 'not shown', after: 'now' },
    { name: 'failed, no longer shown', before: ['fail'], shown: 'not shown', after: 'when shown' },
    { name: 'failed, its data kept, no longer shown', before: ['old', 'fail'], shown: 'not shown', after: 'when shown' },
    { name: 'failed, waiting on another read', before: ['fail'], shown: 'waiting on another read', after: 'when shown' },
    { name: 'loading', before: ['hang'], shown: 'on screen', after: 'untouched' },
    { name: 'answered', before: ['old'], shown: 'on screen', after: 'untouched' },
    { name: 'answered, no longer shown', before: ['old'], shown: 'not shown', after: 'untouched' },
  ];

  /** A read whose backend answers each call as the next step, and "new" once `answering`. */
  async function setUp(client: QueryClient, c: Case, backend: { answering: boolean }) {
    const steps = [...c.before];
    let calls = 0;
    const options = {
      queryKey: [c.name],
      queryFn: ({ signal }: { signal: AbortSignal }) => {
        calls++;
        const step = backend.answering ? 'new' : steps.shift();
        if (step === 'fail') return Promise.reject(new Error('HTTP 500'));
        if (step === 'hang') return new Promise<string>((_, reject) => signal.addEventListener('abort', () => reject(signal.reason)));
        return Promise.resolve(step);
      },
    };
    // Reads before it is shown; a read still going is left going.
    let going: Promise<string | undefined> | undefined;
    for (const step of c.before) {
      const read = client.fetchQuery(options);
      if (step === 'hang') {
        going = read;
        read.catch(() => {});
        break;
      }
      await read.catch(() => {});
    }
    const observer = new QueryObserver(client, { ...options, enabled: c.shown === 'on screen', retryOnMount: false, refetchOnMount: false });
    if (c.shown !== 'not shown') observer.subscribe(() => {});
    return {
      calls: () => calls,
      going,
      state: () => client.getQueryState(options.queryKey)!,
      /** Shows it (or lets what it waited on answer): resolves with what it then holds. */
      show: async () => {
        const shown = new QueryObserver(client, { ...options, staleTime: Infinity });
        shown.subscribe(() => {});
        await expect.poll(() => shown.getCurrentResult().fetchStatus).toBe('idle');
        return shown.getCurrentResult().data;
      },
    };
  }

  it('reads every failed read again with one press, at once where it is shown or still reading, and leaves the rest', async () => {
    const client = createQueryClient();
    const backend = { answering: false };
    const reads = await Promise.all(CASES.map(async (c) => ({ c, read: await setUp(client, c, backend) })));
    const before = reads.map(({ read }) => ({ calls: read.calls(), state: read.state() }));

    backend.answering = true;
    await rereadFailedQueries(client);

    const seen: Array<[string, string]> = [];
    for (const [i, { c, read }] of reads.entries()) {
      const state = read.state();
      const called = read.calls() > before[i].calls;
      let after = `${called ? 'called' : 'not called'}, holds ${String(state.data)}, ${state.fetchStatus}`;
      if (state.data === 'new') after = 'now';
      // Still loading as it was.
      else if (!called && state.fetchStatus !== 'idle') after = 'untouched';
      else if (!called) {
        const shown = await read.show();
        after = shown === 'new' ? 'when shown' : shown === before[i].state.data ? 'untouched' : `shown, holds ${String(shown)}`;
      }
      seen.push([c.name, after]);
    }
    expect(Object.fromEntries(seen)).toEqual(Object.fromEntries(CASES.map((c) => [c.name, c.after])));
    // Whoever waited on a read that started over gets the new answer.
    for (const { c, read } of reads) if (read.going && c.after === 'now') await expect(read.going).resolves.toBe('new');
  });
});

describe('reading the failed reads again when the backend answers again', () => {
  afterEach(() => vi.unstubAllGlobals());

  /**
   * A backend whose addresses answer or fail as `down` says, a client of it, and
   * reads of it: on screen (`shown`) or read once and left.
   */
  function setUp(down: Set<string>) {
    const answer = (path: string) => () => (down.has(path) ? { status: 503, body: { detail: `${path} is down` } } : { path });
    const paths = ['/api/jobs/status', '/api/system/signin-needed', '/api/broken', '/api/settings', '/api/history'];
    let slow: (() => void) | null = null;
    const fake = installFakeBackend({
      ...Object.fromEntries(paths.map((p) => [`GET ${p}`, answer(p)])),
      // Once up, answers only when let go: a failed read reading again when the backend comes back.
      'GET /api/slow': () =>
        down.has('/api/slow') ? answer('/api/slow')() : new Promise((resolve) => (slow = () => resolve({ path: '/api/slow' }))),
    });
    const api = new APIClient('http://backend.test');
    api.maxRetries = 0;
    const client = createQueryClient();
    const stop = rereadFailedWhenBackendAnswers(client, api);
    const options = (path: string) => ({ queryKey: [path], queryFn: () => api.get(path) });
    const shown = (path: string) => {
      const observer = new QueryObserver(client, options(path));
      observer.subscribe(() => {});
      return observer;
    };
    return {
      api,
      client,
      fake,
      stop,
      shown,
      readOnce: (path: string) => client.fetchQuery(options(path)).catch(() => {}),
      letSlowAnswer: () => slow?.(),
      calls: (path: string) => fake.count(`GET ${path}`),
      settled: () => expect.poll(() => client.isFetching()).toBe(0),
    };
  }

  it('reads every failed read again once, by itself, when one of their addresses answers again', async () => {
    const paths = ['/api/jobs/status', '/api/system/signin-needed', '/api/broken', '/api/settings', '/api/history', '/api/slow'];
    const down = new Set(paths.filter((p) => p !== '/api/settings'));
    const b = setUp(down);
    const [boards, signins, broken, , , slow] = paths.map((p) => (p === '/api/history' ? null : b.shown(p)));
    await b.readOnce('/api/history');
    await b.settled();
    expect(boards!.getCurrentResult().status).toBe('error');

    // The backend is back but for one address. A failed read is already reading again when
    // the frame's poll of the board list answers first.
    down.clear();
    down.add('/api/broken');
    void slow!.refetch();
    await expect.poll(() => b.calls('/api/slow')).toBe(2);
    const before = Object.fromEntries(paths.map((p) => [p, b.calls(p)]));
    await b.api.get('/api/jobs/status');
    b.letSlowAnswer();
    await b.settled();
    expect(boards!.getCurrentResult().data).toEqual({ path: '/api/jobs/status' });
    expect(signins!.getCurrentResult().data).toEqual({ path: '/api/system/signin-needed' });
    expect(slow!.getCurrentResult().data).toEqual({ path: '/api/slow' });
    expect(broken!.getCurrentResult().status).toBe('error');
    const reread = (p: string) => b.calls(p) - before[p];
    expect({
      // The poll itself, then the board list once.
      boards: reread('/api/jobs/status'),
      signins: reread('/api/system/signin-needed'),
      broken: reread('/api/broken'),
      answered: reread('/api/settings'),
      'reading again already': reread('/api/slow'),
      'no longer shown': reread('/api/history'),
    }).toEqual({ boards: 2, signins: 1, broken: 1, answered: 0, 'reading again already': 0, 'no longer shown': 0 });
    // A read no longer shown is read again when it is shown next.
    expect(b.client.getQueryState(['/api/history'])?.isInvalidated).toBe(true);

    // The poll answering on and on, and the broken read failing on its own when read, start nothing more.
    const settledCalls = b.fake.calls().length;
    for (let i = 0; i < 5; i++) await b.api.get('/api/jobs/status');
    await broken!.refetch();
    await b.settled();
    expect(b.fake.calls().slice(settledCalls)).toEqual([...Array(5).fill('GET /api/jobs/status'), 'GET /api/broken']);
    b.stop();
  });
});
