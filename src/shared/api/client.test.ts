// @vitest-environment jsdom
import '../desktop/core';
import '../desktop/event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetBackendStateForTests, resolveBackendUrl } from './backend';
import { ApiError, APIClient, apiClient, testRetryDelay, TIMEOUT_MESSAGE } from './client';
import { hangingFetch, installFakeShell, jsonResponse, type FakeShell } from './testing';

let shell: FakeShell | undefined;

function useShell(port: () => unknown = () => 4321, key: unknown = 'k-123') {
  shell = installFakeShell({ get_backend_port: port, get_api_key: () => key });
  return shell;
}

function stubFetch(...answers: Array<Response | Error>) {
  const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => {
    const next = answers.length > 1 ? answers.shift()! : answers[0];
    if (next instanceof Error) throw next;
    return next.clone();
  });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

/** Settles a promise for inspection without awaiting it. */
function track<T>(p: Promise<T>) {
  const state: { done: boolean; value?: T; error?: unknown } = { done: false };
  p.then(
    (value) => Object.assign(state, { done: true, value }),
    (error) => Object.assign(state, { done: true, error }),
  );
  return state;
}

beforeEach(() => {
  resetBackendStateForTests();
  vi.useFakeTimers();
});

afterEach(() => {
  shell?.remove();
  shell = undefined;
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('apiClient retries', () => {
  it('retries a 5xx answer three times after 1, 2 and 3 seconds, then succeeds', async () => {
    useShell();
    const fetchMock = stubFetch(
      jsonResponse(503, { detail: 'busy' }),
      jsonResponse(503, { detail: 'busy' }),
      jsonResponse(503, { detail: 'busy' }),
      jsonResponse(200, { ok: true }),
    );
    const call = track(apiClient.get('/api/settings'));
    await vi.advanceTimersByTimeAsync(0);
    expect(fetchMock).toHaveBeenCalledTimes(1);

    const steps: Array<[number, number]> = [
      [999, 1], [1, 2],
      [1999, 2], [1, 3],
      [2999, 3], [1, 4],
    ];
    for (const [ms, calls] of steps) {
      await vi.advanceTimersByTimeAsync(ms);
      expect(fetchMock).toHaveBeenCalledTimes(calls);
    }
    await vi.advanceTimersByTimeAsync(0);
    expect(call).toEqual({ done: true, value: { ok: true } });
  });

  it('sends a read waiting out its retry delay at once when asked to, and leaves a change to its delay', async () => {
    useShell();
    const read = vi.fn();
    const change = vi.fn();
    vi.stubGlobal(
      'fetch',
      vi.fn(async (_url: string, init?: RequestInit) => {
        const calls = init?.method === 'GET' ? read : change;
        calls();
        return calls.mock.calls.length === 1 ? jsonResponse(503, { detail: 'busy' }) : jsonResponse(200, { ok: true });
      }),
    );
    const reading = track(apiClient.get('/api/settings'));
    const changing = track(apiClient.post('/api/jobs/linkedin', {}));
    await vi.advanceTimersByTimeAsync(0);
    expect([read.mock.calls.length, change.mock.calls.length]).toEqual([1, 1]);

    apiClient.retryReadsNow();
    await vi.advanceTimersByTimeAsync(0);
    expect(reading).toEqual({ done: true, value: { ok: true } });
    expect([read.mock.calls.length, change.mock.calls.length]).toEqual([2, 1]);
    expect(changing.done).toBe(false);
    // The change waits out its second.
    await vi.advanceTimersByTimeAsync(1000);
    expect(changing).toEqual({ done: true, value: { ok: true } });
  });

  it('gives up after the fourth 5xx answer with an ApiError', async () => {
    useShell();
    const fetchMock = stubFetch(jsonResponse(500, { detail: { message: 'database locked' } }, 'Internal Server Error'));
    const call = track(apiClient.post('/api/jobs/linkedin', {}));
    await vi.advanceTimersByTimeAsync(6000);
    expect(fetchMock).toHaveBeenCalledTimes(4);
    expect(call.error).toBeInstanceOf(ApiError);
    expect(call.error).toMatchObject({ name: 'ApiError', message: 'database locked', status: 500 });
  });

  it('retries a refused connection like a 5xx and then fails with the network error itself', async () => {
    useShell();
    const refused = new TypeError('Failed to fetch');
    const fetchMock = stubFetch(refused);
    const call = track(apiClient.get('/api/settings'));
    await vi.advanceTimersByTimeAsync(6000);
    expect(fetchMock).toHaveBeenCalledTimes(4);
    expect(call.error).toBe(refused);
  });

  it.each([
    ['a 5xx answer', () => jsonResponse(502, { detail: 'bad gateway' }, 'Bad Gateway'), { message: 'bad gateway', status: 502 }],
    ['a refused connection', () => new TypeError('Failed to fetch'), { message: 'Failed to fetch' }],
  ])('sends a call with no retries once, whatever %s', async (_label, answer, failure) => {
    useShell();
    const fetchMock = stubFetch(answer());
    const call = track(apiClient.post('/api/cover-letter/generate', {}, { maxRetries: 0 }));
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(call.error).toMatchObject(failure);
  });

  it.each([
    ['a text detail', 422, { detail: 'Job title is required' }, 'Unprocessable Entity', 'Job title is required', 'Job title is required'],
    ['an object detail with only error', 422, { detail: { error: 'bad slug' } }, 'Unprocessable Entity', 'bad slug', { error: 'bad slug' }],
    ['an object detail with message', 409, { detail: { message: 'already running', error: 'x' } }, 'Conflict', 'already running', { message: 'already running', error: 'x' }],
    ['a JSON body without detail', 400, { error: 'nope' }, 'Bad Request', 'HTTP 400: Bad Request', undefined],
  ])('fails a 4xx answer with %s at once', async (_label, status, body, statusText, message, detail) => {
    useShell();
    const fetchMock = stubFetch(jsonResponse(status, body, statusText));
    const call = track(apiClient.get('/api/x'));
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(call.error).toBeInstanceOf(ApiError);
    expect(call.error).toMatchObject({ message, status });
    expect((call.error as ApiError).detail).toEqual(detail);
  });

  it.each([
    ['milliseconds the browser tests set', 5, 5],
    ['no wait at all', 0, 0],
    ['nothing set', undefined, null],
    ['a text', '5', null],
    ['a negative number', -1, null],
    ['not a number', Number.NaN, null],
    ['no end', Number.POSITIVE_INFINITY, null],
  ])('takes the browser tests\' retry delay only when it is a usable time: %s', (_label, set, delay) => {
    expect(testRetryDelay(set)).toBe(delay);
  });

  it('waits the retry delay the browser tests set, and still makes every attempt', async () => {
    useShell();
    vi.resetModules();
    vi.stubGlobal('__CORVANE_TEST_RETRY_DELAY_MS', 5);
    const { apiClient: shortened } = await import('./client');
    const fetchMock = stubFetch(jsonResponse(503, { detail: 'busy' }));
    const call = track(shortened.get('/api/settings'));
    const steps: Array<[number, number]> = [
      [0, 1],
      [4, 1], [1, 2],
      [9, 2], [1, 3],
      [14, 3], [1, 4],
    ];
    for (const [ms, calls] of steps) {
      await vi.advanceTimersByTimeAsync(ms);
      expect(fetchMock).toHaveBeenCalledTimes(calls);
    }
    expect(call.error).toMatchObject({ message: 'busy', status: 503 });
  });

  it('fails a 404 whose body is not JSON with the status text', async () => {
    useShell();
    const fetchMock = stubFetch(new Response('<h1>nope</h1>', { status: 404, statusText: 'Not Found' }));
    const call = track(apiClient.get('/api/missing'));
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(call.error).toMatchObject({ name: 'ApiError', message: 'HTTP 404: Not Found', status: 404 });
    expect('detail' in (call.error as object)).toBe(false);
  });
});

describe('apiClient time limits and cancelling', () => {
  it('fails a request that runs past 15 s with status 0 and does not repeat it', async () => {
    useShell();
    const fetchMock = hangingFetch();
    vi.stubGlobal('fetch', fetchMock);
    const call = track(apiClient.get('/api/slow'));
    await vi.advanceTimersByTimeAsync(14_999);
    expect(call.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(call.error).toMatchObject({ name: 'ApiError', message: TIMEOUT_MESSAGE, status: 0 });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('lets a longer time limit cover a slow upload', async () => {
    useShell();
    vi.stubGlobal(
      'fetch',
      vi.fn(
        (_u: string, init?: RequestInit) =>
          new Promise<Response>((resolve, reject) => {
            const t = setTimeout(() => resolve(jsonResponse(200, { id: 7 })), 100_000);
            init?.signal?.addEventListener('abort', () => {
              clearTimeout(t);
              reject(init.signal!.reason);
            });
          }),
      ),
    );
    const form = new FormData();
    form.append('file', new Blob(['%PDF']), 'cv.pdf');
    const call = track(apiClient.post('/api/resumes', form, { timeoutMs: 120_000 }));
    await vi.advanceTimersByTimeAsync(100_000);
    expect(call).toEqual({ done: true, value: { id: 7 } });
  });

  it('rejects with the caller’s abort error, unchanged and not retried', async () => {
    useShell();
    const fetchMock = hangingFetch();
    vi.stubGlobal('fetch', fetchMock);
    const controller = new AbortController();
    const call = track(apiClient.get('/api/x', { signal: controller.signal }));
    await vi.advanceTimersByTimeAsync(100);
    controller.abort();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(call.error).toBe(controller.signal.reason);
    expect((call.error as Error).name).toBe('AbortError');
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a JSON answer', 200, 'json'],
    ['a text answer', 200, 'text'],
    ['a blob answer', 200, 'blob'],
    ['an error answer', 422, 'json'],
  ] as const)('rejects with the caller’s abort error while %s’s body is still arriving', async (_label, status, responseType) => {
    useShell();
    const encoder = new TextEncoder();
    let body!: ReadableStreamDefaultController<Uint8Array>;
    const stream = new ReadableStream<Uint8Array>({
      start(c) {
        body = c;
        c.enqueue(encoder.encode('{"detail": "par'));
      },
    });
    vi.stubGlobal('fetch', vi.fn(async () => new Response(stream, { status })));
    const controller = new AbortController();
    const call = track(apiClient.get('/api/export', { signal: controller.signal, responseType }));
    await vi.advanceTimersByTimeAsync(10);
    expect(call.done).toBe(false);
    controller.abort();
    // The rest of the body arrives after the abort.
    body.enqueue(encoder.encode('tial"}'));
    body.close();
    await vi.advanceTimersByTimeAsync(10);
    expect(call).toEqual({ done: true, error: controller.signal.reason });
  });

  it('does not send at all when the caller’s signal is already aborted', async () => {
    useShell();
    const fetchMock = hangingFetch();
    vi.stubGlobal('fetch', fetchMock);
    const call = track(apiClient.get('/api/x', { signal: AbortSignal.abort() }));
    await vi.advanceTimersByTimeAsync(10);
    expect((call.error as Error).name).toBe('AbortError');
  });
});

/** A backend whose answers the test gives, call by call; a call's abort ends it. */
function backendByHand() {
  const calls: Array<{ path: string; answer: (r: Response) => void }> = [];
  const fetchMock = vi.fn(
    (url: string, init?: RequestInit) =>
      new Promise<Response>((resolve, reject) => {
        calls.push({ path: new URL(url).pathname, answer: resolve });
        init?.signal?.addEventListener('abort', () => reject(init.signal!.reason));
      }),
  );
  vi.stubGlobal('fetch', fetchMock);
  return {
    /** The paths sent so far, in order. */
    sent: () => calls.map((c) => c.path),
    answer(path: string, response = jsonResponse(200, { ok: true })) {
      calls.find((c) => c.path === path)!.answer(response);
    },
  };
}

describe('the frame lane', () => {
  const client = () => new APIClient('http://127.0.0.1:4321');

  it("sends the frame's reads two at a time, in turn, and a page's read at once", async () => {
    useShell();
    const backend = backendByHand();
    const api = client();
    const frame = ['/api/settings', '/api/review/enabled', '/api/system/run-alerts'].map((p) => track(api.get(p, { lane: 'frame' })));
    const page = track(api.get('/api/jobs/applications'));
    await vi.advanceTimersByTimeAsync(0);
    expect([...backend.sent()].sort()).toEqual(['/api/jobs/applications', '/api/review/enabled', '/api/settings']);

    backend.answer('/api/jobs/applications');
    await vi.advanceTimersByTimeAsync(0);
    expect(page.value).toEqual({ ok: true });
    expect(backend.sent()).toHaveLength(3);

    backend.answer('/api/review/enabled');
    await vi.advanceTimersByTimeAsync(0);
    expect(frame[1].value).toEqual({ ok: true });
    expect(backend.sent().at(-1)).toBe('/api/system/run-alerts');
  });

  it('times a read from when it is sent, and lets a read its caller gave up on leave the line unsent', async () => {
    useShell();
    const backend = backendByHand();
    const api = client();
    track(api.get('/api/a', { lane: 'frame' }));
    track(api.get('/api/b', { lane: 'frame' }));
    const gaveUp = new AbortController();
    const dropped = track(api.get('/api/dropped', { lane: 'frame', signal: gaveUp.signal }));
    const waiting = track(api.get('/api/waiting', { lane: 'frame' }));
    await vi.advanceTimersByTimeAsync(1_000);
    gaveUp.abort();
    await vi.advanceTimersByTimeAsync(0);
    expect((dropped.error as Error).name).toBe('AbortError');

    // The first two run out of time at 15 s; the one still in line goes then, with 15 s of its own.
    await vi.advanceTimersByTimeAsync(14_000);
    expect(backend.sent()).toEqual(['/api/a', '/api/b', '/api/waiting']);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(waiting.done).toBe(false);
    backend.answer('/api/waiting');
    await vi.advanceTimersByTimeAsync(0);
    expect(waiting.value).toEqual({ ok: true });
  });

  it("gives a read's place up while it waits to retry", async () => {
    useShell();
    const backend = backendByHand();
    const api = client();
    const busy = track(api.get('/api/busy', { lane: 'frame' }));
    track(api.get('/api/slow', { lane: 'frame' }));
    track(api.get('/api/next', { lane: 'frame' }));
    await vi.advanceTimersByTimeAsync(0);
    backend.answer('/api/busy', jsonResponse(503, { detail: 'busy' }));
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.sent()).toEqual(['/api/busy', '/api/slow', '/api/next']);
    // The retry after a second waits for a place like any other read.
    await vi.advanceTimersByTimeAsync(1_000);
    expect(backend.sent()).toHaveLength(3);
    backend.answer('/api/next');
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.sent()).toEqual(['/api/busy', '/api/slow', '/api/next', '/api/busy']);
    expect(busy.done).toBe(false);
  });
});

describe('apiClient headers and bodies', () => {
  it('sends the key and JSON, and leaves the content type of form data to the web view', async () => {
    useShell();
    const fetchMock = stubFetch(jsonResponse(200, {}));
    await apiClient.put('/api/settings', { a: 1 }, { headers: { 'X-API-Key': 'caller', 'X-Extra': '1' } });
    const form = new FormData();
    form.append('name', 'cv');
    await apiClient.post('/api/resumes', form);

    const [url1, init1] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    const h1 = new Headers(init1.headers);
    expect(url1).toBe('http://127.0.0.1:4321/api/settings');
    expect(init1.method).toBe('PUT');
    expect(init1.body).toBe('{"a":1}');
    expect(h1.get('Content-Type')).toBe('application/json');
    expect(h1.get('X-API-Key')).toBe('k-123');
    expect(h1.get('X-Extra')).toBe('1');

    const [, init2] = fetchMock.mock.calls[1] as unknown as [string, RequestInit];
    expect(init2.body).toBe(form);
    expect(new Headers(init2.headers).has('Content-Type')).toBe(false);
  });

  it('sends no key when the shell has none, and asks again next time', async () => {
    let key: unknown = '';
    useShell(() => 4321, undefined);
    shell!.invoke.mockImplementation(async (cmd: string) => (cmd === 'get_api_key' ? key : 4321));
    const fetchMock = stubFetch(jsonResponse(200, {}));
    await apiClient.get('/api/a');
    key = 'late-key';
    await apiClient.get('/api/b');
    const keys = fetchMock.mock.calls.map((c) => new Headers((c as unknown as [string, RequestInit])[1].headers).get('X-API-Key'));
    expect(keys).toEqual([null, 'late-key']);
  });

  it('reads the body as text or a blob when a GET asks for it', async () => {
    useShell();
    stubFetch(new Response('a,b\n1,2', { status: 200 }));
    await expect(apiClient.get('/api/risk/activity-export.csv', { responseType: 'text' })).resolves.toBe('a,b\n1,2');
    const blob = await apiClient.get<Blob>('/api/risk/activity-export.csv', { responseType: 'blob' });
    expect(await blob.text()).toBe('a,b\n1,2');
  });

  it('uses the override base URL without asking the shell', async () => {
    useShell();
    const fetchMock = stubFetch(jsonResponse(200, {}));
    await new APIClient('http://127.0.0.1:9999').get('/api/x');
    expect(fetchMock.mock.calls[0][0]).toBe('http://127.0.0.1:9999/api/x');
    expect(shell!.calls('get_backend_port')).toBe(0);
  });
});

describe('apiClient after the backend refused the key', () => {
  /** A shell whose key the test changes, as a backend started again writes a new one; the page holds the first. */
  async function oldKeyHeld() {
    const shellKey = { current: 'old-key' };
    shell = installFakeShell({ get_backend_port: () => 4321, get_api_key: () => shellKey.current });
    stubFetch(jsonResponse(200, {}));
    await apiClient.get('/api/first');
    return shellKey;
  }
  /** stubFetch, noting the key each request carried as it went out. */
  function stubKeyedFetch(...answers: Array<Response | Error>) {
    const keys: Array<string | null> = [];
    const fetchMock = stubFetch(...answers);
    const answer = fetchMock.getMockImplementation()!;
    fetchMock.mockImplementation(async (url: string, init?: RequestInit) => {
      keys.push(new Headers(init?.headers).get('X-API-Key'));
      return answer(url, init);
    });
    return { fetchMock, keys };
  }

  it.each([401, 403])('drops the key refused with %i, asks the shell once more and sends again once', async (status) => {
    const shellKey = await oldKeyHeld();
    shellKey.current = 'new-key';
    const { fetchMock, keys } = stubKeyedFetch(jsonResponse(status, { detail: 'Missing or invalid API key' }), jsonResponse(200, { ok: 1 }));
    await expect(apiClient.post('/api/b', { x: 1 })).resolves.toEqual({ ok: 1 });
    expect(keys).toEqual(['old-key', 'new-key']);
    expect(fetchMock.mock.calls[1][1]?.body).toBe('{"x":1}');
    expect(shell!.calls('get_api_key')).toBe(2);
    // The new key is kept.
    await apiClient.get('/api/c');
    expect(shell!.calls('get_api_key')).toBe(2);
  });

  it.each([401, 403])('fails a call refused with %i twice, after one re-send and without waiting', async (status) => {
    await oldKeyHeld();
    const fetchMock = stubFetch(jsonResponse(status, { detail: 'Missing or invalid API key' }, 'Unauthorized'));
    const call = track(apiClient.get('/api/a'));
    await vi.advanceTimersByTimeAsync(0);
    expect(call.error).toBeInstanceOf(ApiError);
    expect(call.error).toMatchObject({ message: 'Missing or invalid API key', status });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(shell!.calls('get_api_key')).toBe(2);
  });

  it('asks the shell once for the key of calls refused together, before, during and after the new lookup', async () => {
    const shellKey = await oldKeyHeld();
    // The shell takes a while to answer the new lookup.
    let answerKey!: (key: string) => void;
    shell!.invoke.mockImplementation(async (cmd: string) =>
      cmd === 'get_api_key' ? new Promise<string>((resolve) => (answerKey = resolve)) : 4321,
    );
    // The old key is refused after 0, 10 and 30 ms; the lookup answers at 20 ms.
    const refusedAfter: Record<string, number> = { '/api/a': 0, '/api/b': 10, '/api/c': 30 };
    const fetchMock = vi.fn((url: string, init?: RequestInit) => {
      if (new Headers(init?.headers).get('X-API-Key') === 'new-key') return Promise.resolve(jsonResponse(200, { ok: true }));
      const ms = refusedAfter[new URL(url).pathname];
      return new Promise<Response>((resolve) => setTimeout(() => resolve(jsonResponse(401, { detail: 'Missing or invalid API key' })), ms));
    });
    vi.stubGlobal('fetch', fetchMock);
    const calls = Object.keys(refusedAfter).map((path) => track(apiClient.get(path)));
    await vi.advanceTimersByTimeAsync(20);
    shellKey.current = 'new-key';
    answerKey('new-key');
    await vi.advanceTimersByTimeAsync(20);
    expect(calls).toEqual(calls.map(() => ({ done: true, value: { ok: true } })));
    expect(fetchMock).toHaveBeenCalledTimes(6);
    expect(shell!.calls('get_api_key')).toBe(2);
  });

  it('still retries a 5xx answer after a re-send with the new key', async () => {
    const shellKey = await oldKeyHeld();
    shellKey.current = 'new-key';
    const { fetchMock, keys } = stubKeyedFetch(
      jsonResponse(401, { detail: 'Missing or invalid API key' }),
      jsonResponse(503, { detail: 'busy' }),
      jsonResponse(200, { ok: true }),
    );
    const call = track(apiClient.get('/api/a'));
    await vi.advanceTimersByTimeAsync(999);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(call).toEqual({ done: true, value: { ok: true } });
    expect(keys).toEqual(['old-key', 'new-key', 'new-key']);
  });
});

describe('backend address and key', () => {
  it('asks the shell once for the port and once for the key however many requests start together', async () => {
    useShell();
    const fetchMock = stubFetch(jsonResponse(200, {}));
    await Promise.all([apiClient.get('/api/a'), apiClient.get('/api/b'), apiClient.post('/api/c', {})]);
    expect(fetchMock).toHaveBeenCalledTimes(3);
    expect(shell!.calls('get_backend_port')).toBe(1);
    expect(shell!.calls('get_api_key')).toBe(1);
    await apiClient.get('/api/d');
    expect(shell!.invoke).toHaveBeenCalledTimes(2);
  });

  it('waits while the shell answers port 0 and then uses the real port without a fallback', async () => {
    let port = 0;
    useShell(() => port);
    setTimeout(() => (port = 5055), 3000);
    const url = track(resolveBackendUrl());
    await vi.advanceTimersByTimeAsync(2900);
    expect(url.done).toBe(false);
    await vi.advanceTimersByTimeAsync(400);
    expect(url).toEqual({ done: true, value: 'http://127.0.0.1:5055' });
  });

  it('follows a backend started again on another port from its backend-ready on, even within a call’s retries', async () => {
    let port = 4321;
    useShell(() => port);
    const fetchMock = vi.fn(async (url: string) => {
      if (url.startsWith('http://127.0.0.1:4321/')) throw new TypeError('Failed to fetch');
      return jsonResponse(200, { ok: true });
    });
    vi.stubGlobal('fetch', fetchMock);
    await expect(resolveBackendUrl()).resolves.toBe('http://127.0.0.1:4321');
    // The first backend is gone: the call waits for its first retry.
    const call = track(apiClient.get('/api/settings'));
    await vi.advanceTimersByTimeAsync(0);
    expect(fetchMock).toHaveBeenCalledTimes(1);

    port = 5055;
    shell!.emit('backend-ready', 5055);
    await vi.advanceTimersByTimeAsync(1000);
    expect(call).toEqual({ done: true, value: { ok: true } });
    expect(fetchMock.mock.calls.map((c) => c[0])).toEqual([
      'http://127.0.0.1:4321/api/settings',
      'http://127.0.0.1:5055/api/settings',
    ]);
    expect(shell!.listenerCount('backend-ready')).toBe(1);
  });

  it('inside the shell waits past 40 asks without a fallback, then asks once a second, and takes the port backend-ready brings at once', async () => {
    let port = 0;
    useShell(() => port);
    const url = track(resolveBackendUrl());
    await vi.advanceTimersByTimeAsync(10_000);
    expect(shell!.calls('get_backend_port')).toBe(40);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(url.done).toBe(false);
    expect(shell!.calls('get_backend_port')).toBe(60);
    expect(shell!.listenerCount('backend-ready')).toBe(1);

    port = 6060;
    shell!.emit('backend-ready', 6060);
    await vi.advanceTimersByTimeAsync(0);
    expect(url).toEqual({ done: true, value: 'http://127.0.0.1:6060' });
    await expect(resolveBackendUrl()).resolves.toBe('http://127.0.0.1:6060');
    // The listener is registered once per page.
    expect(shell!.listenerCount('backend-ready')).toBe(1);
  });

  // Whatever the shell says while the backend is not ready, nothing is sent, and so no
  // key leaves, until it gives a port; then the call goes there with the key.
  const notReady: Array<[string, () => unknown]> = [
    ['port 0', () => 0],
    ['a failure', () => Promise.reject('bridge busy')],
    ['no answer', () => undefined],
    ['a port as text', () => '8080'],
    ['a port out of range', () => 70_000],
    ['a negative port', () => -1],
    ['a fraction', () => 80.5],
  ];
  for (const [what, answer] of notReady)
    for (const given of ['by the next ask', 'with backend-ready'] as const) {
      it(`sends nothing while the shell answers ${what}, then only to the port given ${given}`, async () => {
        let port: () => unknown = answer;
        useShell(() => port());
        const fetchMock = stubFetch(jsonResponse(200, { ok: true }));
        const call = track(apiClient.get('/api/settings'));
        await vi.advanceTimersByTimeAsync(60_000);
        expect(call.done).toBe(false);
        expect(fetchMock).not.toHaveBeenCalled();

        port = () => 5055;
        if (given === 'with backend-ready') shell!.emit('backend-ready', 5055);
        else await vi.advanceTimersByTimeAsync(1000);
        await vi.advanceTimersByTimeAsync(0);
        expect(call).toEqual({ done: true, value: { ok: true } });
        const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
        expect(fetchMock).toHaveBeenCalledTimes(1);
        expect(url).toBe('http://127.0.0.1:5055/api/settings');
        expect(new Headers(init.headers).get('X-API-Key')).toBe('k-123');
      });
    }

  it('lets a caller give up a call that waits for the port, without sending it', async () => {
    useShell(() => 0);
    const fetchMock = stubFetch(jsonResponse(200, {}));
    const caller = new AbortController();
    const call = track(apiClient.get('/api/settings', { signal: caller.signal }));
    await vi.advanceTimersByTimeAsync(5000);
    caller.abort(new DOMException('gone', 'AbortError'));
    await vi.advanceTimersByTimeAsync(0);
    expect(call.done).toBe(true);
    expect((call.error as DOMException).name).toBe('AbortError');
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('uses http://localhost:8080 in an ordinary browser, without a key', async () => {
    const fetchMock = stubFetch(jsonResponse(200, { ok: 1 }));
    await expect(apiClient.get('/api/settings')).resolves.toEqual({ ok: 1 });
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('http://localhost:8080/api/settings');
    expect(new Headers(init.headers).has('X-API-Key')).toBe(false);
  });
});

describe('an address answering again after its calls failed', () => {
  type Outcome = 'answers' | 'fails';
  interface Call {
    method: 'GET' | 'POST';
    path: string;
    outcome: Outcome;
  }

  /** A client whose backend answers each call as `outcomes` says, in turn; the listener's calls counted. */
  function backend(outcomes: Outcome[], options: { maxRetries?: number } = {}) {
    useShell();
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => (outcomes.shift() === 'answers' ? jsonResponse(200, {}) : jsonResponse(500, { detail: 'down' }))),
    );
    const client = new APIClient('http://backend.test');
    client.maxRetries = options.maxRetries ?? 0;
    let heard = 0;
    const stop = client.onAnsweredAgain(() => heard++);
    return { client, heard: () => heard, stop };
  }

  const send = (client: APIClient, { method, path }: Pick<Call, 'method' | 'path'>) =>
    (method === 'GET' ? client.get(path) : client.post(path, {})).catch(() => {});

  // Every run of three calls over three addresses: a path read, the same path read with a
  // query, and a change to it. The listener hears once for each call that
  // answers at an address whose last call failed, and never otherwise.
  const ADDRESSES: Array<Pick<Call, 'method' | 'path'>> = [
    { method: 'GET', path: '/api/jobs/status' },
    { method: 'GET', path: '/api/jobs/status?full=1' },
    { method: 'POST', path: '/api/jobs/status' },
  ];
  const runs: Call[][] = [[]];
  for (let i = 0; i < 3; i++) {
    runs.splice(
      0,
      runs.length,
      ...runs.flatMap((run) => ADDRESSES.flatMap((a) => (['answers', 'fails'] as const).map((outcome) => [...run, { ...a, outcome }]))),
    );
  }
  const expected = (run: Call[]) =>
    run.filter((call, i) => {
      const before = run.slice(0, i).filter((c) => c.method === call.method && c.path === call.path);
      return call.outcome === 'answers' && before.at(-1)?.outcome === 'fails';
    }).length;

  it(`tells of each answer after a failure at the same address, over ${runs.length} runs of calls`, async () => {
    const wrong: string[] = [];
    for (const run of runs) {
      const { client, heard, stop } = backend(run.map((c) => c.outcome));
      for (const call of run) await send(client, call);
      if (heard() !== expected(run)) wrong.push(`${run.map((c) => `${c.method} ${c.path} ${c.outcome}`).join(', ')}: ${heard()}`);
      stop();
    }
    expect(wrong).toEqual([]);
  });

  it.each([
    ['a 5xx answered on the client’s own retry', ['fails', 'answers'], { maxRetries: 3 }, 1],
    ['a read the caller gave up on, then answered', ['hangs', 'answers'], {}, 0],
    ['a read that ran out of time, then answered', ['times out', 'answers'], {}, 1],
    ['a refused key sent again with the new one', ['refuses the key', 'answers'], {}, 0],
  ] as const)('%s', async (_label, steps, options, heardTimes) => {
    useShell();
    const queue: string[] = [...steps];
    vi.stubGlobal(
      'fetch',
      vi.fn((_url: string, init?: RequestInit) => {
        const step = queue.shift();
        if (step === 'answers') return Promise.resolve(jsonResponse(200, {}));
        if (step === 'fails') return Promise.resolve(jsonResponse(503, { detail: 'busy' }));
        if (step === 'refuses the key') return Promise.resolve(jsonResponse(401, { detail: 'bad key' }));
        return new Promise<Response>((_resolve, reject) =>
          init?.signal?.addEventListener('abort', () => reject(init.signal!.reason), { once: true }),
        );
      }),
    );
    const client = new APIClient('http://backend.test');
    client.maxRetries = 'maxRetries' in options ? options.maxRetries : 0;
    let heard = 0;
    client.onAnsweredAgain(() => heard++);
    const controller = new AbortController();
    const first = client.get('/api/x', { signal: controller.signal }).catch(() => {});
    await vi.advanceTimersByTimeAsync(100);
    if (steps[0] === 'hangs') controller.abort();
    await vi.advanceTimersByTimeAsync(20_000);
    await first;
    if (queue.length > 0) await client.get('/api/x');
    expect(heard).toBe(heardTimes);
  });
});
