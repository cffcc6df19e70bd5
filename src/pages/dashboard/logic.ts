// The dashboard's derived values: counts, the engine, today's count and the 14 bars,
// tiles, greeting, set-up steps and the latest activity.
import { cardState, isSignedIn, type BoardRecord, type Readiness } from '../../shared/domain/boards';
import { checklistDone, checklistDoneCount } from '../../shared/domain/checklist';
import { localDaySeries, valueOnDate, type DailyPoint } from '../../shared/domain/dailySeries';
import { localDateKey, parseBackendDate } from '../../shared/domain/dates';
import type { ApplicationRecord } from '../../shared/domain/jobs';
import type { JobStats } from '../../shared/domain/jobs';
import type { CompletenessReport, ProfileRecord } from '../../shared/domain/profile';
import { countOf } from '../../shared/domain/countText';

/** "1 application", "3 applications". */

export interface BoardCounts {
  boards: number;
  running: number;
  paused: number;
  /** Boards whose card asks for a sign-in (never signed in, or the session expired). */
  needSignIn: number;
  errors: number;
  anyAuthenticated: boolean;
}

export function boardCounts(boards: readonly BoardRecord[], r: Readiness): BoardCounts {
  let running = 0;
  let paused = 0;
  let needSignIn = 0;
  let errors = 0;
  for (const b of boards) {
    if (b.status === 'active') running++;
    if (b.status === 'paused') paused++;
    const state = cardState(b, r);
    if (state === 'error') errors++;
    if (state === 'sign-in') needSignIn++;
  }
  return { boards: boards.length, running, paused, needSignIn, errors, anyAuthenticated: boards.some((b) => isSignedIn(b, r)) };
}

export function engineText(c: BoardCounts): { state: 'running' | 'paused' | 'idle'; text: string } {
  if (c.running > 0) return { state: 'running', text: `Engine running · ${c.running} of ${c.boards} platforms` };
  if (c.paused > 0) return { state: 'paused', text: 'Engine paused' };
  return { state: 'idle', text: 'Engine idle' };
}

/** Today's applications: the series' value for today, at least the running boards' sum while any runs. */
export function todayCount(series: readonly DailyPoint[], boards: readonly BoardRecord[], now: Date): number {
  const fromSeries = valueOnDate(series, localDateKey(now));
  if (!boards.some((b) => b.status === 'active')) return fromSeries;
  const inRun = boards.reduce((n, b) => n + (b.applicationsSubmitted ?? 0), 0);
  return Math.max(fromSeries, inRun);
}

export interface ChartBar {
  date: string;
  value: number;
  /** Weekday letter under today's bar and every second one before it; null for the others. */
  letter: string | null;
  isToday: boolean;
}

const WEEKDAY_LETTERS = 'SMTWTFS';

function weekdayOf(dateKey: string): number {
  const [y, m, d] = dateKey.split('-').map(Number);
  return new Date(y, m - 1, d).getDay();
}

/** The 14 bars from 13 days ago to today on local dates; today's bar is raised to Today when smaller. */
export function fourteenDays(series: readonly DailyPoint[], today: number, now: Date): ChartBar[] {
  const days = localDaySeries(series, 14, now);
  return days.map((p, i) => {
    const isToday = i === days.length - 1;
    return {
      date: p.date,
      value: isToday ? Math.max(p.applied, today) : p.applied,
      letter: (days.length - 1 - i) % 2 === 0 ? WEEKDAY_LETTERS[weekdayOf(p.date)] : null,
      isToday,
    };
  });
}

export function chartSummary(bars: readonly ChartBar[]) {
  const values = bars.map((b) => b.value);
  const best = Math.max(0, ...values);
  const sum = values.reduce((a, b) => a + b, 0);
  return {
    allZero: best === 0,
    best,
    average: Math.round(sum / 14),
    yesterday: bars.length >= 2 ? bars[bars.length - 2].value : 0,
  };
}

/** Bar height in per cent of the tallest: at least 2. */
export const barHeight = (value: number, best: number): number => Math.max(2, (value / Math.max(1, best)) * 100);

export type Tone = 'sage' | 'amber' | 'clay' | 'neutral';

export function successRate(stats: JobStats): { rate: number; tone: Tone } {
  if (stats.total <= 0) return { rate: 0, tone: 'neutral' };
  const rate = Math.round((stats.completed / stats.total) * 100);
  return { rate, tone: rate >= 70 ? 'sage' : rate >= 40 ? 'amber' : 'clay' };
}

export const riskLevel = (today: number, running: number): string =>
  `Risk · ${today > 90 || running >= 4 ? 'Moderate' : 'Low'}`;

/** The greeting's name: the first word of the preferred name, else of the full name, else "there". */
export function greetingName(profile: ProfileRecord | null | undefined): string {
  const firstWord = (text: unknown) => (typeof text === 'string' ? (text.trim().split(/\s+/)[0] ?? '') : '');
  const full = [profile?.first_name, profile?.last_name].filter((p) => typeof p === 'string').join(' ');
  return firstWord(profile?.preferred_name) || firstWord(full) || 'there';
}

/** The greeting's opening by the hour: "Good morning", "Good afternoon", "Good evening"; the name follows it. */
export function greeting(now: Date): string {
  const h = now.getHours();
  return h < 12 ? 'Good morning' : h < 18 ? 'Good afternoon' : 'Good evening';
}

/** Today's date in the long en-US form, upper case: "MONDAY, DECEMBER 14, 2026". */
export const dateKicker = (now: Date): string =>
  now.toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric', year: 'numeric' }).toUpperCase();

export function subLine(c: BoardCounts, today: number, profileBlocked: boolean): string {
  if (c.running > 0) {
    return `${countOf(c.running, 'platform')} working quietly — ${countOf(today, 'application')} in today.`;
  }
  if (today > 0) return `Paused for now — ${countOf(today, 'application')} in today.`;
  if (profileBlocked) return 'A few steps left before your first run.';
  if (c.anyAuthenticated) return "Everything's ready for your first run.";
  return 'Sign in to a platform to send the bot on its first run.';
}

export function platformsMeta(c: BoardCounts): string {
  let meta = `${c.running} running`;
  if (c.errors > 0) meta += ` · ${countOf(c.errors, 'error')}`;
  if (c.paused > 0) meta += ` · ${c.paused} paused`;
  if (c.needSignIn > 0) meta += ` · ${c.needSignIn} ${c.needSignIn === 1 ? 'needs' : 'need'} sign-in`;
  return meta;
}

export interface Tiles {
  running: { value: number; caption: string };
  queue: { value: number; caption: string; title: string };
  appliedToday: { value: number; caption: string };
  success: { value: string; caption: string; tone: Tone };
}

export function tiles(
  c: BoardCounts,
  stats: JobStats,
  today: number,
  yesterday: number,
  firstRunning: string | null,
): Tiles {
  const change = today - yesterday;
  const { rate, tone } = successRate(stats);
  return {
    running: { value: c.running, caption: `of ${c.boards} active ${c.boards === 1 ? 'platform' : 'platforms'}` },
    queue: {
      value: stats.inProgress,
      caption:
        stats.inProgress === 0 ? 'queue empty' : firstRunning ? `next up · ${firstRunning}` : 'applied on next run',
      title:
        stats.inProgress > 0
          ? `${countOf(stats.inProgress, 'job')} found and waiting — the bot applies to these on the next run`
          : 'No jobs waiting in the queue',
    },
    appliedToday: {
      value: today,
      caption: stats.total === 0 ? 'first run pending' : `${change >= 0 ? '+' : ''}${change} vs yesterday`,
    },
    success: {
      value: `${rate}%`,
      caption: stats.total === 0 ? 'no attempts yet' : `of ${stats.total.toLocaleString()} jobs seen`,
      tone,
    },
  };
}

// ---------------------------------------------------------------------------
// Set-up card

export const SETUP_STEPS = 4;

/** The set-up card counts the quick-start checklist's steps. */
export const setupStepsDone = (
  report: CompletenessReport | null,
  boards: readonly BoardRecord[],
  statsTotal: number,
  sessionExpired: ReadonlySet<string>,
): number => checklistDoneCount(checklistDone(report, boards, statsTotal, sessionExpired));

/**
 * Whether the set-up card shows: once the report has loaded or failed (undefined while loading),
 * unless it is ready with every step done, and only while blocked or not dismissed.
 */
export function showSetupCard(
  report: CompletenessReport | null | undefined,
  done: number,
  profileBlocked: boolean,
  dismissed: boolean,
): boolean {
  if (report === undefined) return false;
  if (report?.ready && done >= SETUP_STEPS) return false;
  return profileBlocked || !dismissed;
}

export function setupText(done: number): string {
  return done === 0
    ? 'Four quick steps and the bot can start applying.'
    : `You're ${done} of ${SETUP_STEPS} steps in. Pick up where you left off.`;
}

// ---------------------------------------------------------------------------
// Latest activity

/** "12s ago", "5m ago", "3h ago", "2d ago"; "—" for an unreadable time. */
export function relativeTime(time: Date | null, now: Date): string {
  if (!time) return '—';
  const s = Math.max(0, Math.floor((now.getTime() - time.getTime()) / 1000));
  if (s < 60) return `${s}s ago`;
  const m = Math.floor(s / 60);
  if (m < 60) return `${m}m ago`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h ago`;
  return `${Math.floor(h / 24)}d ago`;
}

export interface ActivityRow {
  id: string;
  verb: 'Applied' | 'Failed' | 'Queued';
  company: string;
  title: string;
  platform: string;
  time: Date | null;
}

export const LATEST_ROWS = 8;

// Ordering 100,000 records must not parse 100,000 dates. A local date-time
// text ("2026-05-09 14:03:22", "2026-05-09T14:03:22.5", "2026-05-09") orders as
// text once its "T" reads as a blank; any other text is parsed and written in
// that form.
const LOCAL_TIME = /^\d{4}-\d\d-\d\d(?:[ T]\d\d:\d\d(?::\d\d(?:\.\d+)?)?)?$/;
const pad = (n: number, width = 2) => String(n).padStart(width, '0');

/** A text that orders like the time it names; "" when it names none. */
export function timeKey(text: string): string {
  if (text.length >= 10 && text.length <= 26 && LOCAL_TIME.test(text)) {
    return text.length > 10 && text[10] === 'T' ? `${text.slice(0, 10)} ${text.slice(11)}` : text;
  }
  const d = parseBackendDate(text);
  if (!d) return '';
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}.${pad(d.getMilliseconds(), 3)}`;
}

const keyOf = (r: ApplicationRecord): string => timeKey(r.lastUpdated) || timeKey(r.appliedDate);

const verbOf = (status: string): ActivityRow['verb'] =>
  status === 'completed' ? 'Applied' : status === 'failed' ? 'Failed' : 'Queued';

/** The newest rows of the jobs list, newest first; one pass over the list. */
export function latestActivity(jobs: readonly ApplicationRecord[], limit = LATEST_ROWS): ActivityRow[] {
  const top: { r: ApplicationRecord; key: string }[] = [];
  for (const r of jobs) {
    const key = keyOf(r);
    if (top.length === limit && key <= top[top.length - 1].key) continue;
    let i = top.length;
    while (i > 0 && top[i - 1].key < key) i--;
    top.splice(i, 0, { r, key });
    if (top.length > limit) top.pop();
  }
  return top.map(({ r }) => ({
    id: r.id,
    verb: verbOf(r.status),
    company: r.company.trim(),
    title: r.title || 'Job',
    platform: r.platform,
    time: parseBackendDate(r.lastUpdated) ?? parseBackendDate(r.appliedDate),
  }));
}

export function activityMeta(rows: readonly ActivityRow[], now: Date): string {
  const applied = rows.filter((r) => r.verb === 'Applied').length;
  return `${applied} applied · updated ${relativeTime(rows[0]?.time ?? null, now)}`;
}

/** The collapsed section's one line. */
export function collapsedLine(rows: readonly ActivityRow[], today: number, now: Date): string {
  const newest = rows[0];
  if (!newest) return 'no activity yet';
  const at = newest.company ? ` at ${newest.company}` : '';
  return `${newest.verb}${at} ${relativeTime(newest.time, now)} — ${today} in today`;
}
