// Log lines as the log pages keep them: each line's text, its level (read once,
// from the level field where there is one) and its time, from a live message, a
// fetched entry or a fetched line of text.
import { dateFormat, parseBackendDate } from './dates';
import { countOf, wordFor } from './countText';

export type Level = 'error' | 'warning' | 'info' | 'debug' | 'plain';

export interface LogLine {
  text: string;
  level: Level;
  /** Milliseconds since the epoch, or null when the line has no time. */
  time: number | null;
  /** The text in lower case, for the search. */
  lower: string;
  /** Time, level and message: the same event fetched and received live has one key. */
  key: string;
}

export const BUFFER_LINES = 5000;

const LEVEL_WORDS: Record<string, { label: string; level: Level }> = {
  ERROR: { label: 'ERROR', level: 'error' },
  ERR: { label: 'ERROR', level: 'error' },
  CRITICAL: { label: 'ERROR', level: 'error' },
  FATAL: { label: 'ERROR', level: 'error' },
  WARNING: { label: 'WARNING', level: 'warning' },
  WARN: { label: 'WARNING', level: 'warning' },
  INFO: { label: 'INFO', level: 'info' },
  DEBUG: { label: 'DEBUG', level: 'debug' },
  TRACE: { label: 'DEBUG', level: 'debug' },
};

/** A level field as one of the known labels ("warn" → "WARNING"); "INFO" when missing; other words in capitals, plain. */
export function normaliseLevel(raw: unknown): { label: string; level: Level } {
  const word = typeof raw === 'string' ? raw.trim().toUpperCase() : '';
  if (!word) return LEVEL_WORDS.INFO;
  return LEVEL_WORDS[word] ?? { label: word, level: 'plain' };
}

// ---------------------------------------------------------------------------
// Time of a line of text

const DATE_TIME = /(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(?:[.,](\d+))?/;
const BRACKET_TIME = /^\[(\d{2}):(\d{2}):(\d{2})\]/;
const CLOCK_TIME = /^(\d{1,2}):(\d{2}):(\d{2})(?:\s*([AaPp][Mm]))?/;

function today(now: Date, h: number, m: number, s: number): number | null {
  if (h > 23 || m > 59 || s > 59) return null;
  return new Date(now.getFullYear(), now.getMonth(), now.getDate(), h, m, s).getTime();
}

/**
 * The time a line of text names: a date and time anywhere in it (local, a comma
 * read as a decimal point); else a leading "[hh:mm:ss]", or a leading clock time
 * with an optional AM or PM, today. Null when it names none.
 */
export function lineTime(text: string, now = new Date()): number | null {
  const dt = DATE_TIME.exec(text);
  if (dt) {
    const [, y, mo, d, h, mi, s, frac] = dt;
    const ms = frac ? Number(`0.${frac}`) * 1000 : 0;
    const date = new Date(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), Number(s), Math.round(ms));
    return Number.isNaN(date.getTime()) || date.getMonth() !== Number(mo) - 1 ? null : date.getTime();
  }
  const br = BRACKET_TIME.exec(text);
  if (br) return today(now, Number(br[1]), Number(br[2]), Number(br[3]));
  const ct = CLOCK_TIME.exec(text);
  if (ct) {
    let h = Number(ct[1]);
    const half = ct[4]?.toUpperCase();
    if (half && h > 12) return null;
    if (half === 'PM' && h < 12) h += 12;
    if (half === 'AM' && h === 12) h = 0;
    return today(now, h, Number(ct[2]), Number(ct[3]));
  }
  return null;
}

// ---------------------------------------------------------------------------
// Level and message of a line of text

// The time a line starts with, in any of the forms above, with brackets and separators.
const LEADING_TIME =
  /^\s*\[?(?:\d{4}-\d{2}-\d{2}[T ])?\d{1,2}:\d{2}:\d{2}(?:[.,]\d+)?(?:\s*[AaPp][Mm])?(?:Z|[+-]\d{2}:?\d{2})?\]?\s*(?:[-|:]\s*)?/;
const HEAD_LEVEL = /^\[?([A-Za-z]+)\]?(?::\s*|\s+-\s+|\s+|$)/;
const UPPER_LEVEL = /\b(ERROR|CRITICAL|FATAL|WARNING|WARN|INFO|DEBUG|TRACE)\b/;

/**
 * The level of a line of text and its message: the level word it starts with
 * (after its time), else the first level word in capitals, else the status marks
 * ✗, ⚠ and ✓; otherwise plain.
 */
export function textLevel(text: string): { level: Level; message: string } {
  const rest = text.replace(LEADING_TIME, '');
  const head = HEAD_LEVEL.exec(rest);
  if (head && LEVEL_WORDS[head[1].toUpperCase()]) {
    return { level: LEVEL_WORDS[head[1].toUpperCase()].level, message: rest.slice(head[0].length) };
  }
  const upper = UPPER_LEVEL.exec(rest);
  if (upper) return { level: LEVEL_WORDS[upper[1]].level, message: rest };
  if (text.includes('✗')) return { level: 'error', message: rest };
  if (text.includes('⚠')) return { level: 'warning', message: rest };
  if (text.includes('✓')) return { level: 'info', message: rest };
  return { level: 'plain', message: rest };
}

const line = (text: string, level: Level, time: number | null, message: string): LogLine => ({
  text,
  level,
  time,
  lower: text.toLowerCase(),
  key: `${time ?? ''}|${level}|${message}`,
});

const timeOf = (timestamp: unknown): number | null => parseBackendDate(timestamp)?.getTime() ?? null;

/** A line of fetched text. */
export function fromText(text: string, now = new Date()): LogLine {
  const { level, message } = textLevel(text);
  return line(text, level, lineTime(text, now), message.trim());
}

// Hundreds of live lines a second: the formatter is made once, not once per line.
const clockTime = (time: number, hour12: boolean) =>
  dateFormat(undefined, { hour: 'numeric', minute: '2-digit', second: '2-digit', hour12 }).format(time);

/** One event, fetched or live: "<time> <LEVEL> <message>", the time on the user's clock (empty when unreadable). */
function eventLine(timestamp: unknown, rawLevel: unknown, message: string, hour12: boolean, tag = ''): LogLine {
  const { label, level } = normaliseLevel(rawLevel);
  const time = timeOf(timestamp);
  const clock = time === null ? '' : clockTime(time, hour12);
  return line(`${clock} ${label} ${tag}${message}`.trimStart(), level, time, message);
}

/** A fetched entry, shown on the same clock as the live lines. */
export function fromEntry(entry: { timestamp?: unknown; level?: unknown; message?: unknown }, hour12: boolean): LogLine {
  const message = typeof entry.message === 'string' ? entry.message : String(entry.message ?? '');
  return eventLine(entry.timestamp, entry.level, message, hour12);
}

/**
 * A live message, with "[<PLATFORM>] " before the message when `withPlatform`
 * and the message names one (the log of all boards); null unless it is a "log"
 * with a message.
 */
export function fromLive(message: unknown, hour12: boolean, withPlatform = false): LogLine | null {
  if (!message || typeof message !== 'object') return null;
  const m = message as { type?: unknown; message?: unknown; timestamp?: unknown; level?: unknown; platform?: unknown };
  if (m.type !== 'log' || typeof m.message !== 'string' || m.message === '') return null;
  const tag = withPlatform && typeof m.platform === 'string' && m.platform ? `[${m.platform.toUpperCase()}] ` : '';
  return eventLine(m.timestamp, m.level, m.message, hour12, tag);
}

/** The initial lines of GET /api/logs/{slug}: one text split at line breaks, or a list of entries. */
export function readFetched(answer: unknown, hour12: boolean, now = new Date()): LogLine[] {
  const logs = answer && typeof answer === 'object' ? (answer as { logs?: unknown }).logs : undefined;
  if (typeof logs === 'string') {
    return logs
      .split(/\r?\n/)
      .filter((t) => t.trim() !== '')
      .map((t) => fromText(t, now));
  }
  if (Array.isArray(logs)) {
    return logs.filter((e) => e && typeof e === 'object').map((e) => fromEntry(e as Record<string, unknown>, hour12));
  }
  return [];
}

// ---------------------------------------------------------------------------
// The buffer

/** Each line's place in time: its own, else that of the line before it in its list. */
function placed(lines: readonly LogLine[]): number[] {
  let last = -Infinity;
  return lines.map((l) => (l.time === null ? last : (last = l.time)));
}

/**
 * The fetched lines merged into the buffer: each event once (a line as many times
 * as the larger of its two lists holds it), in time order, the fetched line first
 * among lines of the same time; at most `cap`, the newest kept.
 */
export function mergeLines(current: readonly LogLine[], fetched: readonly LogLine[], cap = BUFFER_LINES): LogLine[] {
  if (fetched.length === 0) return current.slice(-cap);
  const inFetched = new Map<string, number>();
  for (const l of fetched) inFetched.set(l.key, (inFetched.get(l.key) ?? 0) + 1);
  const seen = new Map<string, number>();
  const fetchedAt = placed(fetched);
  const currentAt = placed(current);
  const all: { line: LogLine; at: number; order: number }[] = fetched.map((l, i) => ({ line: l, at: fetchedAt[i], order: i }));
  current.forEach((l, i) => {
    const n = (seen.get(l.key) ?? 0) + 1;
    seen.set(l.key, n);
    if (n > (inFetched.get(l.key) ?? 0)) all.push({ line: l, at: currentAt[i], order: fetched.length + i });
  });
  all.sort((a, b) => a.at - b.at || a.order - b.order);
  return all.slice(-cap).map((x) => x.line);
}

/**
 * Fetched lines the socket may still deliver: a batch of live lines on its way
 * when the fetch was answered holds lines the fetch holds too.
 */
export interface Overlap {
  /** The newest fetched time: a live line after it is new, and so is every one after that. */
  readonly until: number;
  /** Each fetched key not yet received live, with how many times. */
  readonly left: ReadonlyMap<string, number>;
}

export const NO_OVERLAP: Overlap = { until: -Infinity, left: new Map() };

/** The fetched lines the current ones did not hold already. */
export function overlapOf(current: readonly LogLine[], fetched: readonly LogLine[]): Overlap {
  const left = new Map<string, number>();
  let until = -Infinity;
  for (const l of fetched) {
    left.set(l.key, (left.get(l.key) ?? 0) + 1);
    if (l.time !== null && l.time > until) until = l.time;
  }
  for (const l of current) {
    const n = left.get(l.key);
    if (n === 1) left.delete(l.key);
    else if (n !== undefined) left.set(l.key, n - 1);
  }
  return { until, left };
}

/** Live lines without those the fetch brought in already, each dropped once; and what overlap is left. */
export function withoutFetched(added: readonly LogLine[], overlap: Overlap): { added: readonly LogLine[]; overlap: Overlap } {
  if (overlap.left.size === 0) return { added, overlap };
  let left: Map<string, number> | null = null;
  const kept: LogLine[] = [];
  for (let i = 0; i < added.length; i++) {
    const l = added[i];
    if (l.time !== null && l.time > overlap.until) {
      kept.push(...added.slice(i));
      return { added: kept, overlap: NO_OVERLAP };
    }
    const n = (left ?? overlap.left).get(l.key);
    if (n === undefined) {
      kept.push(l);
      continue;
    }
    left ??= new Map(overlap.left);
    if (n === 1) left.delete(l.key);
    else left.set(l.key, n - 1);
  }
  if (left === null) return { added, overlap };
  return { added: kept, overlap: left.size === 0 ? NO_OVERLAP : { until: overlap.until, left } };
}

/** Lines added at the end; at most `cap`, the newest kept. */
export function appendLines(current: readonly LogLine[], added: readonly LogLine[], cap = BUFFER_LINES): LogLine[] {
  const all = current.length + added.length;
  return all <= cap ? [...current, ...added] : [...current, ...added].slice(all - cap);
}

/** Lines of each level; `plain` counts the lines without one. */
export type LevelCounts = Record<Level, number>;

export const NO_COUNTS: Readonly<LevelCounts> = { info: 0, warning: 0, error: 0, debug: 0, plain: 0 };

export function countLevels(lines: readonly LogLine[]): LevelCounts {
  const c = { ...NO_COUNTS };
  for (const l of lines) c[l.level]++;
  return c;
}

/**
 * The count of each level, in the plural where the word takes one; debug lines and
 * lines without a level only when there are some, so the parts add up to the whole.
 */
export function levelBreakdown(c: LevelCounts): string[] {
  return [
    `${c.info} info`,
    countOf(c.warning, 'warning'),
    countOf(c.error, 'error'),
    ...(c.debug > 0 ? [`${c.debug} debug`] : []),
    ...(c.plain > 0 ? [`${c.plain} other`] : []),
  ];
}

// ---------------------------------------------------------------------------
// Filters

export type LevelFilter = 'all' | 'info' | 'warning' | 'error';
export type TimeWindow = 'all' | '1h' | '24h' | '7d';

export const LEVEL_FILTERS: readonly { value: LevelFilter; label: string }[] = [
  { value: 'all', label: 'All' },
  { value: 'info', label: 'Info' },
  { value: 'warning', label: 'Warnings' },
  { value: 'error', label: 'Errors' },
];

export const TIME_WINDOWS: readonly { value: TimeWindow; label: string; ms: number }[] = [
  { value: 'all', label: 'All time', ms: Infinity },
  { value: '1h', label: 'Last hour', ms: 3_600_000 },
  { value: '24h', label: 'Last 24h', ms: 86_400_000 },
  { value: '7d', label: 'Last 7 days', ms: 7 * 86_400_000 },
];

export interface Filters {
  level: LevelFilter;
  search: string;
  window: TimeWindow;
}

/** The lines that pass the level, the search (any case) and the time window; untimed lines pass the window. */
export function filterLines(lines: readonly LogLine[], f: Filters, now: number): readonly LogLine[] {
  const needle = f.search.trim().toLowerCase();
  const ms = TIME_WINDOWS.find((w) => w.value === f.window)?.ms ?? Infinity;
  const since = now - ms;
  if (f.level === 'all' && !needle && ms === Infinity) return lines;
  return lines.filter(
    (l) =>
      (f.level === 'all' || l.level === f.level) &&
      (!needle || l.lower.includes(needle)) &&
      (l.time === null || l.time >= since),
  );
}

export const countLine = (shown: number, total: number, c: LevelCounts) =>
  [`${shown} of ${total} ${wordFor(total, 'entry', 'entries')}`, ...levelBreakdown(c)].join(' · ');

export const exportedText = (n: number) => `Exported ${countOf(n, 'log line')}`;

/** Today's date in UTC as YYYY-MM-DD. */
export const utcDate = (now = new Date()) => now.toISOString().slice(0, 10);
export const exportName = (name: string, now = new Date()) => `${name}-logs-${utcDate(now)}.txt`;
export const sanitizedName = (slug: string, now = new Date()) => `corvane-logs-${slug}-${utcDate(now)}.txt`;
