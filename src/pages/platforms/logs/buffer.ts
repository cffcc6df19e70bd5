// Each board's log lines, kept for as long as the interface runs: leaving the log
// page and coming back shows what was already received.
import { create } from 'zustand';
import {
  BUFFER_LINES,
  countLevels,
  mergeLines,
  NO_COUNTS,
  NO_OVERLAP,
  overlapOf,
  withoutFetched,
  type LevelCounts,
  type LogLine,
  type Overlap,
} from '../../../shared/domain/logLines';

export interface BoardLog {
  lines: readonly LogLine[];
  counts: LevelCounts;
}

const EMPTY: BoardLog = { lines: [], counts: NO_COUNTS };

interface LogBufferState {
  boards: Readonly<Record<string, BoardLog>>;
  /** Per board, the fetched lines a live batch may still bring again. */
  overlaps: Readonly<Record<string, Overlap>>;
  /** Adds live lines at the end, less those the last fetch brought in; the oldest go beyond 5,000. */
  append: (slug: string, lines: readonly LogLine[]) => void;
  /** Merges fetched lines into what was received (see mergeLines). */
  merge: (slug: string, fetched: readonly LogLine[]) => void;
  clear: (slug: string) => void;
  clearAll: () => void;
}

const keyOf = (slug: string) => slug.toLowerCase();

function appended(log: BoardLog, added: readonly LogLine[]): BoardLog {
  if (added.length === 0) return log;
  const total = log.lines.length + added.length;
  const drop = Math.max(0, total - BUFFER_LINES);
  const counts = { ...log.counts };
  // Counts follow the lines in and out without a pass over the whole buffer.
  const out = drop > 0 ? log.lines.slice(0, Math.min(drop, log.lines.length)) : [];
  for (const l of out) counts[l.level]--;
  const kept = drop > log.lines.length ? added.slice(drop - log.lines.length) : added;
  for (const l of kept) counts[l.level]++;
  const lines = drop >= log.lines.length ? [...kept] : [...log.lines.slice(drop), ...kept];
  return { lines, counts };
}

export const useLogBuffer = create<LogBufferState>()((set) => ({
  boards: {},
  overlaps: {},
  append: (slug, lines) =>
    set((s) => {
      const key = keyOf(slug);
      const fresh = withoutFetched(lines, s.overlaps[key] ?? NO_OVERLAP);
      return {
        boards: { ...s.boards, [key]: appended(s.boards[key] ?? EMPTY, fresh.added) },
        overlaps: { ...s.overlaps, [key]: fresh.overlap },
      };
    }),
  merge: (slug, fetched) =>
    set((s) => {
      const key = keyOf(slug);
      const current = s.boards[key]?.lines ?? [];
      const lines = mergeLines(current, fetched);
      return {
        boards: { ...s.boards, [key]: { lines, counts: countLevels(lines) } },
        overlaps: { ...s.overlaps, [key]: overlapOf(current, fetched) },
      };
    }),
  clear: (slug) =>
    set((s) => {
      const boards = { ...s.boards };
      const overlaps = { ...s.overlaps };
      delete boards[keyOf(slug)];
      delete overlaps[keyOf(slug)];
      return { boards, overlaps };
    }),
  clearAll: () => set({ boards: {}, overlaps: {} }),
}));

export const useBoardLog = (slug: string): BoardLog => useLogBuffer((s) => s.boards[keyOf(slug)] ?? EMPTY);
