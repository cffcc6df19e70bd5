import { useEffect } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { useClockStore } from '../stores/clock';

export interface SettingsRead {
  display?: { time_format?: unknown; show_ticker?: unknown } | null;
  [section: string]: unknown;
}

export const settingsKey = ['settings'] as const;

/** GET /api/settings: its `settings` member when present, else the answer itself. */
export async function fetchSettings(): Promise<SettingsRead> {
  const answer = await apiClient.get<{ settings?: SettingsRead } & SettingsRead>('/api/settings');
  const settings = answer && typeof answer === 'object' && answer.settings && typeof answer.settings === 'object' ? answer.settings : answer;
  return settings ?? {};
}

/** The settings read of the frame (clock style, ticker). */
export const useSettingsRead = () => useQuery({ queryKey: settingsKey, queryFn: fetchSettings });

/** Reads the settings once and follows their clock style when they name one. */
export function useClockFromSettings(): void {
  const { data } = useSettingsRead();
  const timeFormat = data?.display?.time_format;
  useEffect(() => {
    if (typeof timeFormat === 'string') useClockStore.getState().setHour12(timeFormat !== '24h');
  }, [timeFormat]);
}
