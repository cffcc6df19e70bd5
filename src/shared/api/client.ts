// The one HTTP client to the backend: adds the key, applies time limits,
// retries 5xx answers and network failures, and turns error answers into text.
import { dropRefusedApiKey, getApiKey, resolveBackendUrl } from './backend';

export const AI_TIMEOUT_MS = 180_000;
export const BROWSER_TIMEOUT_MS = 180_000;
export const UPLOAD_TIMEOUT_MS = 120_000;
export const START_JOB_TIMEOUT_MS = 45_000;

export const TIMEOUT_MESSAGE =
  "The backend didn't respond in time — it may be busy or restarting. Try again in a moment.";

export class ApiError extends Error {
  readonly status: number;
  declare readonly detail?: unknown;

  constructor(message: string, status: number, detail?: unknown) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    if (detail !== undefined) this.detail = detail;
  }
}

export type ResponseType = 'json' | 'blob' | 'text';

export interface RequestOptions {
  headers?: Record<string, string>;
  signal?: AbortSignal;
  timeoutMs?: number;
  /** This request's retry limit instead of the client's (0 for calls that must not run twice). */
  maxRetries?: number;
  responseType?: ResponseType;
  /**
   * "frame" for the reads of the application's frame (its start-up reads and polls): they
   * go through the frame lane, so a page's own reads find a free connection.
   */
  lane?: 'frame';
}

/**
 * A browser opens at most six connections to the backend. The frame's reads take at
 * most this many of them at a time, however slow the backend answers; the rest are
 * the page's.
 */
export const FRAME_LANE_WIDTH = 2;

/** Calls that take at most `width` places at a time; the others wait their turn, in order. */
export class Lane {
  private running = 0;
  private readonly waiting: Array<() => void> = [];

  constructor(readonly width: number) {}

  /** Resolves, once a place is free, with the place's release; rejects when the signal aborts first. */
  enter(signal?: AbortSignal): Promise<() => void> {
    if (signal?.aborted) return Promise.reject(signal.reason);
    return new Promise((resolve, reject) => {
      const take = () => {
        signal?.removeEventListener('abort', onAbort);
        this.running++;
        let left = false;
        resolve(() => {
          if (left) return;
          left = true;
          this.running--;
          this.waiting.shift()?.();
        });
      };
      const onAbort = () => {
        const at = this.waiting.indexOf(take);
        if (at >= 0) this.waiting.splice(at, 1);
        reject(signal!.reason);
      };
      if (this.running < this.width) return take();
      this.waiting.push(take);
      signal?.addEventListener('abort', onAbort, { once: true });
    });
  }
}

type Method = 'GET' | 'POST' | 'PUT' | 'DELETE';

const NO_DETAIL = Symbol('no detail');

/** The readable text of an error answer, and its `detail` when the body had one. */
async function readError(res: Response): Promise<{ message: string; detail: unknown }> {
  let message = `HTTP ${res.status}: ${res.statusText}`;
  let detail: unknown = NO_DETAIL;
  const text = await res.text();
  try {
    const body: unknown = JSON.parse(text);
    if (body && typeof body === 'object' && 'detail' in body) {
      detail = (body as { detail: unknown }).detail;
      if (typeof detail === 'string') {
        message = detail;
      } else if (detail && typeof detail === 'object') {
        const d = detail as { message?: unknown; error?: unknown };
        if (typeof d.message === 'string') message = d.message;
        else if (typeof d.error === 'string') message = d.error;
      }
    }
  } catch {
    // Not JSON: keep the status text.
  }
  return { message, detail: detail === NO_DETAIL ? undefined : detail };
}

/** Waits `ms`, or less: until the signal aborts (rejects) or something in `cutShort` is called. */
function wait(ms: number, signal?: AbortSignal, cutShort?: Set<() => void>): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) return reject(signal.reason);
    const end = () => {
      clearTimeout(t);
      signal?.removeEventListener('abort', onAbort);
      cutShort?.delete(go);
    };
    const go = () => {
      end();
      resolve();
    };
    const onAbort = () => {
      end();
      reject(signal!.reason);
    };
    const t = setTimeout(go, ms);
    cutShort?.add(go);
    signal?.addEventListener('abort', onAbort, { once: true });
  });
}

/** `work`, or the signal's reason as soon as the signal aborts (a body still arriving, say). */
function untilAborted<T>(work: Promise<T>, signal: AbortSignal): Promise<T> {
  if (signal.aborted) {
    work.catch(() => {});
    return Promise.reject(signal.reason);
  }
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(signal.reason);
    signal.addEventListener('abort', onAbort, { once: true });
    work.then(resolve, reject).finally(() => signal.removeEventListener('abort', onAbort));
  });
}

export class APIClient {
  baseUrlOverride: string | null;
  maxRetries = 3;
  retryDelay = 1000;
  requestTimeoutMs = 15_000;
  readonly frameLane = new Lane(FRAME_LANE_WIDTH);
  /** The reads waiting out a retry delay: each ends its wait when called. */
  private readonly readsWaiting = new Set<() => void>();
  /** The addresses ("GET /api/…") whose last attempt failed. */
  private readonly failing = new Set<string>();
  private readonly answeredAgainListeners = new Set<() => void>();

  constructor(baseUrlOverride: string | null = null) {
    this.baseUrlOverride = baseUrlOverride;
  }

  get<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('GET', path, undefined, options, options.responseType ?? 'json');
  }

  post<T = unknown>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('POST', path, body, options, 'json');
  }

  put<T = unknown>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('PUT', path, body, options, 'json');
  }

  delete<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('DELETE', path, undefined, options, 'json');
  }

  /** Reads waiting out a retry delay send their next attempt now: the user asked to try again. */
  retryReadsNow(): void {
    for (const go of [...this.readsWaiting]) go();
  }

  /**
   * Calls `listener` each time an address whose last attempt failed answers: the
   * backend answers there again. Returns the unsubscribe.
   */
  onAnsweredAgain(listener: () => void): () => void {
    this.answeredAgainListeners.add(listener);
    return () => void this.answeredAgainListeners.delete(listener);
  }

  private answered(address: string): void {
    if (!this.failing.delete(address)) return;
    for (const listener of [...this.answeredAgainListeners]) listener();
  }

  private async request<T>(
    method: Method,
    path: string,
    body: unknown,
    options: RequestOptions,
    responseType: ResponseType,
  ): Promise<T> {
    const isForm = typeof FormData !== 'undefined' && body instanceof FormData;

    const headers = new Headers();
    if (!isForm) headers.set('Content-Type', 'application/json');
    for (const [k, v] of Object.entries(options.headers ?? {})) headers.set(k, v);

    let payload: BodyInit | undefined;
    if (body !== undefined && method !== 'GET' && method !== 'DELETE') {
      payload = isForm ? (body as FormData) : JSON.stringify(body);
    }

    const callerSignal = options.signal;
    const limit = options.timeoutMs ?? this.requestTimeoutMs;
    const retries = options.maxRetries ?? this.maxRetries;

    const lane = options.lane === 'frame' ? this.frameLane : null;
    const cutShort = method === 'GET' ? this.readsWaiting : undefined;
    const address = `${method} ${path}`;
    // A refused key is looked up again and the call sent once more, outside the retry count.
    let keyRefused = false;
    for (let attempt = 0; ; ) {
      // Per attempt: a backend started again meanwhile may listen elsewhere. Inside the
      // shell the address waits for the backend to be ready; the caller may give up meanwhile.
      const resolving = this.baseUrlOverride ?? resolveBackendUrl();
      const url = (await (callerSignal ? untilAborted(Promise.resolve(resolving), callerSignal) : resolving)) + path;
      const key = await getApiKey();
      if (key) headers.set('X-API-Key', key);
      // A lane's place is held while the attempt has the connection: not while it waits to retry.
      const leave = lane ? await lane.enter(callerSignal) : () => {};

      const controller = new AbortController();
      const onCallerAbort = () => controller.abort(callerSignal!.reason);
      if (callerSignal?.aborted) controller.abort(callerSignal.reason);
      else callerSignal?.addEventListener('abort', onCallerAbort, { once: true });

      // The timer covers the answer's head (and an error answer's body); the caller's
      // abort covers the whole call, the reading of a successful body included.
      let timedOut = false;
      const timer = setTimeout(() => {
        timedOut = true;
        controller.abort();
      }, limit);
      const stopListening = () => callerSignal?.removeEventListener('abort', onCallerAbort);

      let res: Response;
      let failure: { message: string; detail: unknown } | null = null;
      try {
        res = await fetch(url, { method, headers, body: payload, signal: controller.signal });
        if (!res.ok) failure = await untilAborted(readError(res), controller.signal);
      } catch (err) {
        clearTimeout(timer);
        stopListening();
        leave();
        if (callerSignal?.aborted && !timedOut) throw err;
        this.failing.add(address);
        if (timedOut) throw new ApiError(TIMEOUT_MESSAGE, 0);
        // Network failure: retried like a 5xx answer.
        if (attempt < retries) {
          await wait(this.retryDelay * ++attempt, callerSignal, cutShort);
          continue;
        }
        throw err;
      }
      clearTimeout(timer);

      try {
        if (!failure) {
          const answer = await untilAborted(parseBody<T>(res, responseType), controller.signal);
          this.answered(address);
          return answer;
        }
      } finally {
        stopListening();
        leave();
      }

      if ((res.status === 401 || res.status === 403) && !keyRefused) {
        keyRefused = true;
        dropRefusedApiKey(key);
        continue;
      }
      this.failing.add(address);
      const error = new ApiError(failure.message, res.status, failure.detail);
      if (res.status >= 500 && attempt < retries) {
        await wait(this.retryDelay * ++attempt, callerSignal, cutShort);
        continue;
      }
      throw error;
    }
  }
}

async function parseBody<T>(res: Response, responseType: ResponseType): Promise<T> {
  if (responseType === 'blob') return (await res.blob()) as T;
  if (responseType === 'text') return (await res.text()) as T;
  return (await res.json()) as T;
}

declare global {
  interface Window {
    /** The browser tests' unit of the retry delays, set before the page's scripts run; nothing in this system sets it. */
    __CORVANE_TEST_RETRY_DELAY_MS?: unknown;
  }
}

/** The retry delay the browser tests set for the page, in milliseconds; null when none (or no usable one) is set. */
export function testRetryDelay(set: unknown): number | null {
  return typeof set === 'number' && Number.isFinite(set) && set >= 0 ? set : null;
}

export const apiClient = new APIClient();
// The browser tests wait milliseconds instead of seconds between attempts; the attempts stay the same.
apiClient.retryDelay = testRetryDelay(globalThis.window?.__CORVANE_TEST_RETRY_DELAY_MS) ?? apiClient.retryDelay;
