// A scripted backend behind a mocked fetch, for unit tests of screens and hooks.
import { vi } from 'vitest';
import { jsonResponse } from './testing';

export interface FakeRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  body: unknown;
}

/** A handler's answer: a JSON body (status 200), or a status with its body. */
export type FakeAnswer = unknown | { status: number; body: unknown };
type Handler = (req: FakeRequest) => FakeAnswer | Promise<FakeAnswer>;

const isStatusAnswer = (a: unknown): a is { status: number; body: unknown } =>
  !!a && typeof a === 'object' && typeof (a as { status?: unknown }).status === 'number' && 'body' in a;

/**
 * Installs a fetch that answers "METHOD /api/path" from the given handlers
 * (unknown calls answer 404) and records every request.
 */
export function installFakeBackend(routes: Record<string, Handler>) {
  const requests: FakeRequest[] = [];
  const fetchMock = vi.fn(async (input: string | URL | Request, init?: RequestInit) => {
    const url = new URL(String(input));
    const method = init?.method ?? 'GET';
    const raw = init?.body;
    const req: FakeRequest = {
      method,
      path: url.pathname,
      query: url.searchParams,
      body: typeof raw === 'string' ? JSON.parse(raw) : raw,
    };
    requests.push(req);
    const handler = routes[`${method} ${url.pathname}`];
    if (!handler) return jsonResponse(404, { detail: 'Not Found' }, 'Not Found');
    const answer = await handler(req);
    return isStatusAnswer(answer) ? jsonResponse(answer.status, answer.body) : jsonResponse(200, answer ?? {});
  });
  vi.stubGlobal('fetch', fetchMock);
  return {
    requests,
    /** The recorded calls as "METHOD /path". */
    calls: () => requests.map((r) => `${r.method} ${r.path}`),
    count: (call: string) => requests.filter((r) => `${r.method} ${r.path}` === call).length,
    last: (call: string) => [...requests].reverse().find((r) => `${r.method} ${r.path}` === call),
  };
}
