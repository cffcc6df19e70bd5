import { create } from 'zustand';
import { readStorage, writeStorage } from './storage';

export const HOUR12_KEY = 'corvane.hour12';

interface ClockState {
  hour12: boolean;
  setHour12: (hour12: boolean) => void;
}

export const useClockStore = create<ClockState>((set) => ({
  hour12: readStorage(HOUR12_KEY) !== 'false',
  setHour12: (hour12) => {
    writeStorage(HOUR12_KEY, hour12 ? 'true' : 'false');
    set({ hour12 });
  },
}));

export function useHour12(): boolean {
  return useClockStore((s) => s.hour12);
}

/** Time of day in the user's clock style, e.g. "3:07 PM" or "15:07". */
export function formatClockTime(value: Date | string | number, hour12: boolean, withSeconds = false): string {
  const date = value instanceof Date ? value : new Date(value);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleTimeString(undefined, {
    hour: 'numeric',
    minute: '2-digit',
    ...(withSeconds ? { second: '2-digit' } : {}),
    hour12,
  });
}

/** Local date and time in the user's clock style, e.g. "Jun 1, 2026, 3:07 PM"; "" when unreadable. */
export function formatDateTime(value: Date | string | number, hour12: boolean): string {
  const date = value instanceof Date ? value : new Date(value);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short', hour12 });
}
