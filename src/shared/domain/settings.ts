// The settings read (GET /api/settings) that the root layout, the ticker and the
// settings page share, and the keys of every settings read. Every key starts with
// "settings", so invalidating ['settings'] refreshes them all.
import { useQuery } from '@tanstack/react-query';
import { apiClient, type RequestOptions } from '../api/client';
import { asObject } from './json';

export const settingsKeys = {
  /** Every settings read, the inbox reads included. */
  all: ['settings'] as const,
  /** GET /api/settings itself. */
  read: ['settings'] as const,
  speed: ['settings', 'speed'] as const,
  jobSearch: ['settings', 'job-search'] as const,
  proxy: ['settings', 'proxy'] as const,
};

type Raw = Record<string, unknown>;

/** An answer's `settings` member when present, else the answer itself. */
export const settingsOf = (answer: unknown): Raw => {
  const a = asObject(answer);
  return asObject(a?.settings) ?? a ?? {};
};

/**
 * A read of a settings section as it stands after a write of `patch` succeeded: the
 * patch merged into its `settings` member when it has one, else into the answer.
 * Nothing read yet stays nothing.
 */
export function withSettings(answer: unknown, patch: Raw): unknown {
  const a = asObject(answer);
  if (!a) return answer;
  const inner = asObject(a.settings);
  return inner ? { ...a, settings: { ...inner, ...patch } } : { ...a, ...patch };
}

// ---------------------------------------------------------------------------
// The settings read

export interface SettingsRead {
  display?: { time_format?: unknown; show_ticker?: unknown; [field: string]: unknown } | null;
  [section: string]: unknown;
}

export async function fetchSettings(options: RequestOptions = {}): Promise<SettingsRead> {
  return settingsOf(await apiClient.get('/api/settings', options)) as SettingsRead;
}

/**
 * The settings read; the root layout, the ticker and the settings page share it.
 * The frame (`frame`) reads it through its lane.
 */
export function useSettingsRead({ frame = false }: { frame?: boolean } = {}) {
  return useQuery({
    queryKey: settingsKeys.read,
    queryFn: ({ signal }) => fetchSettings({ signal, ...(frame ? { lane: 'frame' as const } : {}) }),
  });
}
