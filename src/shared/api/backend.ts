// Where the backend listens and which key it wants. Both are asked of the shell
// once and cached; a backend that starts again may take another port and writes
// a new key, so `backend-ready` drops the address and a refused key is dropped.
import { invoke } from '../desktop/core';

export const FALLBACK_BACKEND_URL = 'http://localhost:8080';

const PORT_POLL_ATTEMPTS = 40;
const PORT_POLL_INTERVAL_MS = 250;

declare global {
  interface Window {
    __CORVANE_API_KEY?: unknown;
  }
}

let cachedUrl: string | null = null;
let pendingUrl: Promise<string> | null = null;
let readyListener: Promise<void> | null = null;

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
const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

/**
 * Listens for `backend-ready` once per page: a backend that starts (again) may
 * listen on another port, so the next request asks the shell afresh.
 */
function listenForReady(): Promise<void> {
  readyListener ??= (async () => {
    // The event bridge is loaded on first use only.
    const { listen } = await import('../desktop/event');
    await listen<number>('backend-ready', () => clearBackendUrlCache());
  })().catch(() => {
    readyListener = null;
  });
  return readyListener;
}

async function resolveFresh(): Promise<string> {
  let port = await askPort();
  if (port === null) {
    cachedUrl = FALLBACK_BACKEND_URL;
    return cachedUrl;
  }
  void listenForReady();
  // Port 0: the backend has not been ready yet.
  for (let i = 0; port === 0 && i < PORT_POLL_ATTEMPTS; i++) {
    await sleep(PORT_POLL_INTERVAL_MS);
    port = await askPort();
    if (port === null) break;
  }
  if (port !== null && port > 0) {
    cachedUrl = urlForPort(port);
    return cachedUrl;
  }
  cachedUrl = FALLBACK_BACKEND_URL;
  await listenForReady();
  // The backend may have become ready while the listener was being registered.
  const late = await askPort();
  if (late !== null && late > 0) cachedUrl = urlForPort(late);
  return cachedUrl ?? FALLBACK_BACKEND_URL;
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

/** Forgets everything, including the ready listener. For tests. */
export function resetBackendStateForTests(): void {
  clearBackendUrlCache();
  clearApiKeyCache();
  readyListener = null;
}
