// The Logs tab's words: its level filter, its summary row and its file name.
import { countOf } from '../../shared/domain/countText';
import { levelBreakdown, utcDate, type LevelCounts, type LevelFilter } from '../../shared/domain/logLines';
import type { SocketStatus } from '../../shared/realtime/socket';

export const SYSTEM_LEVELS: readonly { value: LevelFilter; label: string }[] = [
  { value: 'all', label: 'All Levels' },
  { value: 'info', label: 'Info' },
  { value: 'warning', label: 'Warning' },
  { value: 'error', label: 'Error' },
];

export function linkState(paused: boolean, status: SocketStatus): string {
  if (paused) return 'paused';
  if (status === 'open') return 'live';
  return status === 'connecting' ? 'connecting…' : 'offline';
}

/** "<n> entries • <i> info • <w> warnings • <e> errors • <link state>", with debug and other lines when there are some. */
export const summaryText = (total: number, c: LevelCounts, link: string) =>
  [countOf(total, 'entry', 'entries'), ...levelBreakdown(c), link].join(' • ');

/** With lines but none of the chosen level. */
export const noneOfLevel = (filter: LevelFilter) =>
  `No ${(SYSTEM_LEVELS.find((l) => l.value === filter)?.label ?? '').toLowerCase()} entries`;

export const logExportName = (now = new Date()) => `logs-${utcDate(now)}.log`;
