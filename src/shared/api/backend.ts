// Where the backend listens and which key it wants. Both are asked of the shell
// once and cached; a backend that starts again may take another port and writes
// a new key, so `backend-ready` drops the address and a refused key is dropped.
//
// Inside the shell the backend is only where the shell says it is: the page waits
// for the port the shell gives (the start-up screen covers it meanwhile) and never
// sends a request, nor the key with it, anywhere else. The shell picks another port
// when 8080 is taken, so "http://localhost:8080" may well be another program's.
// That address serves only a page opened in an ordinary browser, with no shell.
import { isDesktop, invoke } from '../desktop/core';

export const FALLBACK_BACKEND_URL = 'http://localhost:8080';

/** The shell is asked for the port this often while the backend is not ready... */
const PORT_POLL_INTERVAL_MS = 250;
/** ...for the first this many times, then once a second; `backend-ready` ends any wait at once. */
const PORT_POLL_ATTEMPTS = 40;
const PORT_POLL_SLOW_INTERVAL_MS = 1000;

declare global {
  interface Window {
    __CORVANE_API_KEY?: unknown;
  }
}

let cachedUrl: string | null = null;
let pendingUrl: Promise<string> | null = null;
let readyListener: Promise<void> | null = null;
/** The waits between two questions for the port, each ended early by `backend-ready`. */
const portWaits = new Set<() => void>();
/** Counts the test resets: a resolution begun before one gives up. */
let resets = 0;

let cachedKey: string | null = null;
let pendingKey: Promise<string | null> | null = null;

/** The port the shell reports, or null for no usable answer. */
async function askPort(): Promise<number | null> {
  try {
    const port = await invoke<unknown>('get_backend_port');
    return typeof port === 'number' && Number.isInteger(port) && port >= 0 && port <= 65535 ? port : null;
  } catch {
    return null;
  }
}

const urlForPort = (port: number) => `http://127.0.0.1:${port}`;

/** Waits `ms`, or less when `backend-ready` comes first. */
function waitForPort(ms: number): Promise<void> {
  return new Promise<void>((resolve) => {
    const done = () => {
      clearTimeout(timer);
      portWaits.delete(done);
      resolve();
    };
    const timer = setTimeout(done, ms);
    portWaits.add(done);
  });
}

/**
 * Listens for `backend-ready` once per page: a backend that starts (again) may
 * listen on another port, so the next request asks the shell afresh, and a
 * request waiting for the port asks at once.
 */
function listenForReady(): Promise<void> {
  readyListener ??= (async () => {
    // The event bridge is loaded on first use only.
    const { listen } = await import('../desktop/event');
    await listen<number>('backend-ready', () => {
      cachedUrl = null;
      for (const wake of [...portWaits]) wake();
    });
  })().catch(() => {
    readyListener = null;
  });
  return readyListener;
}

async function resolveFresh(): Promise<string> {
  // An ordinary browser: no shell, the backend a developer runs by hand.
  if (!isDesktop()) {
    cachedUrl = FALLBACK_BACKEND_URL;
    return cachedUrl;
  }
  const begun = resets;
  void listenForReady();
  // Port 0 (the backend has not been ready yet) or no usable answer: ask again.
  for (let asked = 1; ; asked++) {
    const port = await askPort();
    if (begun !== resets) return new Promise<string>(() => {});
    if (port !== null && port > 0) {
      cachedUrl = urlForPort(port);
      return cachedUrl;
    }
    await waitForPort(asked < PORT_POLL_ATTEMPTS ? PORT_POLL_INTERVAL_MS : PORT_POLL_SLOW_INTERVAL_MS);
    if (begun !== resets) return new Promise<string>(() => {});
  }
}

/** The backend's base URL, without a trailing slash. */
export function resolveBackendUrl(): Promise<string> {
  if (cachedUrl) return Promise.resolve(cachedUrl);
  if (pendingUrl) return pendingUrl;
  const p = resolveFresh().finally(() => {
    if (pendingUrl === p) pendingUrl = null;
  });
  pendingUrl = p;
  return p;
}

export function backendUrlSync(): string {
  return cachedUrl ?? FALLBACK_BACKEND_URL;
}

export function clearBackendUrlCache(): void {
  cachedUrl = null;
  pendingUrl = null;
}

async function lookUpKey(): Promise<string | null> {
  const injected = typeof window !== 'undefined' ? window.__CORVANE_API_KEY : undefined;
  if (typeof injected === 'string' && injected !== '') {
    cachedKey = injected;
    return injected;
  }
  try {
    const key = await invoke<unknown>('get_api_key');
    if (typeof key === 'string' && key !== '') {
      cachedKey = key;
      return key;
    }
  } catch {
    // No shell, or no key yet: ask again next time.
  }
  return null;
}

/** The backend's access key, or null when there is none (not cached). */
export function getApiKey(): Promise<string | null> {
  if (cachedKey) return Promise.resolve(cachedKey);
  if (pendingKey) return pendingKey;
  const p = lookUpKey().finally(() => {
    if (pendingKey === p) pendingKey = null;
  });
  pendingKey = p;
  return p;
}

export function clearApiKeyCache(): void {
  cachedKey = null;
  pendingKey = null;
}

/**
 * Forgets `key` after the backend refused it (a backend started again writes a
 * new one), so that the next `getApiKey` asks the shell again. A lookup already
 * under way, or a key found since, is kept: requests refused together share one
 * new lookup.
 */
export function dropRefusedApiKey(key: string | null): void {
  if (cachedKey !== null && cachedKey === key) cachedKey = null;
}

/** Forgets everything, including the ready listener, and ends the waits for a port. For tests. */
export function resetBackendStateForTests(): void {
  resets++;
  for (const wake of [...portWaits]) wake();
  clearBackendUrlCache();
  clearApiKeyCache();
  readyListener = null;
}
