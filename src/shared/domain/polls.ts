// Polls that several screens read. Each screen decides what to show. They are the
// frame's reads: they go through its lane, so they never hold a page's reads back.
import { useQuery } from '@tanstack/react-query';
import { apiClient, BROWSER_TIMEOUT_MS } from '../api/client';
import { PLATFORM_HEALTH_URL } from '../api/hosted';

const SECOND = 1000;
const MINUTE = 60 * SECOND;

export const pollKeys = {
  browserCheck: ['system', 'browser-check'] as const,
  browserCapacity: ['system', 'browser-capacity'] as const,
  proxyNeeded: ['system', 'proxy-needed'] as const,
  runAlerts: ['system', 'run-alerts'] as const,
  signinNeeded: ['system', 'signin-needed'] as const,
  browserDisconnected: ['jobs', 'browser-disconnected'] as const,
  platformHealth: ['platform-health'] as const,
};

export function useBrowserCheck<T = unknown>() {
  return useQuery({
    queryKey: pollKeys.browserCheck,
    queryFn: ({ signal }) =>
      apiClient.get<T>('/api/system/browser-check', { signal, timeoutMs: BROWSER_TIMEOUT_MS, lane: 'frame' }),
    staleTime: Infinity,
    retry: 1,
  });
}

function systemPoll<T>(key: readonly unknown[], path: string) {
  return {
    queryKey: key,
    queryFn: ({ signal }: { signal: AbortSignal }) => apiClient.get<T>(path, { signal, lane: 'frame' }),
    refetchInterval: 30 * SECOND,
    staleTime: 20 * SECOND,
    retry: 1,
  };
}

export const useBrowserCapacity = <T = unknown>() =>
  useQuery(systemPoll<T>(pollKeys.browserCapacity, '/api/system/browser-capacity'));
export const useProxyNeeded = <T = unknown>() =>
  useQuery(systemPoll<T>(pollKeys.proxyNeeded, '/api/system/proxy-needed'));
export const useRunAlerts = <T = unknown>() => useQuery(systemPoll<T>(pollKeys.runAlerts, '/api/system/run-alerts'));
export const useSigninNeeded = <T = unknown>(enabled = true) =>
  useQuery({ ...systemPoll<T>(pollKeys.signinNeeded, '/api/system/signin-needed'), enabled });

/** The board slugs whose browser closed mid-run. */
export function browserDisconnectedBoards(status: unknown): string[] {
  if (!status || typeof status !== 'object') return [];
  return Object.entries(status as Record<string, { browser_disconnected?: unknown } | null>)
    .filter(([, s]) => s !== null && typeof s === 'object' && s.browser_disconnected === true)
    .map(([slug]) => slug);
}

export function useBrowserDisconnected() {
  return useQuery({
    queryKey: pollKeys.browserDisconnected,
    queryFn: async ({ signal }) =>
      browserDisconnectedBoards(await apiClient.get('/api/jobs/status', { signal, lane: 'frame' })),
    refetchInterval: 5 * SECOND,
    retry: 0,
  });
}

export type PlatformHealthStatus = 'ok' | 'degraded' | 'paused' | 'unknown';

export interface PlatformHealthEntry {
  platform: string;
  status: PlatformHealthStatus;
  message?: string | null;
  eta?: string | null;
  updated_at?: string | null;
}

const HEALTH_STATUSES = new Set<string>(['ok', 'degraded', 'paused', 'unknown']);

/** The feed's entries; anything but an object with a `platforms` list is none, and so is an entry that is not readable. */
export function readPlatformHealth(body: unknown): PlatformHealthEntry[] {
  const list = body && typeof body === 'object' ? (body as { platforms?: unknown }).platforms : undefined;
  if (!Array.isArray(list)) return [];
  return list.filter(
    (e): e is PlatformHealthEntry =>
      !!e && typeof e === 'object' && typeof e.platform === 'string' && HEALTH_STATUSES.has(e.status),
  );
}

/**
 * The hosted job-board health feed: no credentials, no backend key. A failing
 * request gives an empty list (never the last good answer).
 */
export async function fetchPlatformHealth(signal?: AbortSignal): Promise<PlatformHealthEntry[]> {
  try {
    const res = await fetch(PLATFORM_HEALTH_URL, { credentials: 'omit', signal });
    return res.ok ? readPlatformHealth(await res.json()) : [];
  } catch (error) {
    if ((error as { name?: unknown } | null)?.name === 'AbortError') throw error;
    return [];
  }
}

/** Every 5 minutes, fresh for one, again when the window regains focus; never retried. */
export function usePlatformHealth() {
  return useQuery({
    queryKey: pollKeys.platformHealth,
    queryFn: ({ signal }) => fetchPlatformHealth(signal),
    refetchInterval: 5 * MINUTE,
    staleTime: MINUTE,
    refetchOnWindowFocus: true,
    retry: 0,
  });
}
