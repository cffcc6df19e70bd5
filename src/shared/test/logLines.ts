// Log lines for tests: a live one and a fetched one at a second past 10:00 on 1 May 2026, local time.
import { fromEntry, fromLive, type LogLine } from '../domain/logLines';

export const local = (h: number, m: number, s: number, ms = 0) => new Date(2026, 4, 1, h, m, s, ms).getTime();

export const live = (sec: number, message: string, level = 'info'): LogLine =>
  fromLive({ type: 'log', message, level, timestamp: new Date(local(10, 0, sec)).toISOString() }, true)!;

export const fetched = (sec: number, message: string, level = 'info'): LogLine =>
  fromEntry({ timestamp: new Date(local(10, 0, sec)).toISOString(), level, message }, true);

/** The messages of the lines. */
export const texts = (lines: readonly LogLine[]) => lines.map((l) => l.key.split('|')[2]);
