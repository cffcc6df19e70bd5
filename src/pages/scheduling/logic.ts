// Scheduling: the backend's schedules, the page's editor records, the number
// fields' reading and range, and what a save sends.
import { asObject, num, textOrNull } from '../../shared/domain/json';
import { boardDisplayName } from '../../shared/domain/boardTable';
import { countOf } from '../../shared/domain/countText';

export type Unit = 'min' | 'hr';

export interface ScheduleStatus {
  lastRunAt: string | null;
  nextRunAt: string | null;
  lastResult: string | null;
  lastResultReason: string | null;
  lastResultMessage: string | null;
  lastResultAt: string | null;
}

/** A schedule as the backend keeps it. */
export interface Schedule {
  platform: string;
  timeOfDay: string;
  scheduleType: string;
  daysOfWeek: string | null;
  enabled: boolean;
  repeatMins: number | null;
  maxDurationMins: number | null;
  windowMins: number | null;
  status: ScheduleStatus;
}

/** The three number fields of an editor. */
export type NumberField = 'repeatEvery' | 'maxDuration' | 'window';

/** One board's editor; the numbers are held as typed until a blur or a save reads them. */
export interface Editor {
  startTime: string;
  repeatEvery: string;
  repeatEveryUnit: Unit;
  maxDuration: string;
  maxDurationUnit: Unit;
  window: string;
  windowUnit: Unit;
  enabled: boolean;
  /** Kept as the backend has them: this page edits neither. */
  scheduleType: string;
  daysOfWeek: string | null;
  /** The backend's word on the last and next run; every read brings it anew. */
  status: ScheduleStatus;
}

export const START_TIME_LABEL = 'Start time';

/** The number fields as the page words them, and the member of a save that carries each. */
export const NUMBER_FIELDS: readonly { field: NumberField; label: string; note?: string; member: keyof ScheduleBody }[] = [
  { field: 'repeatEvery', label: 'Repeat every', member: 'repeat_interval_mins' },
  { field: 'maxDuration', label: 'Max duration', note: 'Per session.', member: 'max_duration_mins' },
  {
    field: 'window',
    label: 'Stop repeating after',
    note: 'Counted from the start time. Nothing new starts after that.',
    member: 'window_duration_mins',
  },
];

export const DEFAULTS: Record<NumberField, { value: number; unit: Unit }> = {
  repeatEvery: { value: 30, unit: 'min' },
  maxDuration: { value: 4, unit: 'hr' },
  window: { value: 8, unit: 'hr' },
};

const mins = (v: unknown): number | null => {
  const n = num(v, null);
  return n === null ? null : Math.trunc(n);
};

export function readSchedules(answer: unknown): Schedule[] {
  const list = asObject(answer)?.schedules;
  if (!Array.isArray(list)) return [];
  return list.flatMap((raw) => {
    const r = asObject(raw);
    if (!r || typeof r.platform !== 'string' || !r.platform) return [];
    return [
      {
        platform: r.platform.toLowerCase(),
        timeOfDay: typeof r.time_of_day === 'string' ? r.time_of_day : '',
        scheduleType: textOrNull(r.schedule_type) ?? 'daily',
        daysOfWeek: textOrNull(r.days_of_week),
        enabled: r.enabled === true,
        repeatMins: mins(r.repeat_interval_mins),
        maxDurationMins: mins(r.max_duration_mins),
        windowMins: mins(r.window_duration_mins),
        status: {
          lastRunAt: textOrNull(r.last_run_at),
          nextRunAt: textOrNull(r.next_run_at),
          lastResult: textOrNull(r.last_result),
          lastResultReason: textOrNull(r.last_result_reason),
          lastResultMessage: textOrNull(r.last_result_message),
          lastResultAt: textOrNull(r.last_result_at),
        },
      },
    ];
  });
}

/** Minutes as an editor shows them: none or 0 the default, whole hours as hours, else minutes. */
export function minutesToEditor(m: number | null, field: NumberField): { value: number; unit: Unit } {
  if (m === null || m <= 0) return DEFAULTS[field];
  return m % 60 === 0 ? { value: m / 60, unit: 'hr' } : { value: m, unit: 'min' };
}

export const toMinutes = (value: number, unit: Unit) => (unit === 'hr' ? value * 60 : value);

const NO_STATUS: ScheduleStatus = {
  lastRunAt: null,
  nextRunAt: null,
  lastResult: null,
  lastResultReason: null,
  lastResultMessage: null,
  lastResultAt: null,
};

/** The editor of a board: the defaults, then what its schedule holds. */
export function editorFrom(s: Schedule | null): Editor {
  const number = (field: NumberField, m: number | null) => {
    const { value, unit } = minutesToEditor(m, field);
    return { [field]: String(value), [`${field}Unit`]: unit };
  };
  return {
    startTime: s?.timeOfDay || '09:00 AM',
    ...(number('repeatEvery', s?.repeatMins ?? null) as { repeatEvery: string; repeatEveryUnit: Unit }),
    ...(number('maxDuration', s?.maxDurationMins ?? null) as { maxDuration: string; maxDurationUnit: Unit }),
    ...(number('window', s?.windowMins ?? null) as { window: string; windowUnit: Unit }),
    enabled: s?.enabled ?? false,
    scheduleType: s?.scheduleType ?? 'daily',
    daysOfWeek: s?.daysOfWeek ?? null,
    status: s?.status ?? NO_STATUS,
  };
}

/** The page's form: an editor per board, by slug. */
export type Editors = Record<string, Editor>;

/** The editors of the listed boards as stored: each board's schedule, or the defaults where it has none. */
export function editorsFor(boards: readonly { slug: string }[], schedules: readonly Schedule[]): Editors {
  const bySlug = new Map(schedules.map((s) => [s.platform, s]));
  return Object.fromEntries(boards.map((b) => [b.slug, editorFrom(bySlug.get(b.slug) ?? null)]));
}

// ---------------------------------------------------------------------------
// Number fields

/** A number as typed: the whole number of its leading digits (a minus sign included); none or 0 is 1. */
export function readWhole(typed: string): number {
  const m = /^\s*(-?\d+)/.exec(typed);
  const n = m ? Number(m[1]) : 0;
  return n === 0 ? 1 : n;
}

/** A typed number as a field takes it: at least 1, with no upper bound (36 hours stay 36 hours). */
export const clampField = (typed: string): number => Math.max(1, readWhole(typed));

/** The editors with each number as a save sends it: how the page tells what changed. */
export function inRange(editors: Editors): Editors {
  const fixed = (e: Editor): Editor => ({
    ...e,
    repeatEvery: String(clampField(e.repeatEvery)),
    maxDuration: String(clampField(e.maxDuration)),
    window: String(clampField(e.window)),
  });
  return Object.fromEntries(Object.entries(editors).map(([slug, e]) => [slug, fixed(e)]));
}

// ---------------------------------------------------------------------------
// Saving

export interface ScheduleBody {
  platform: string;
  enabled: boolean;
  schedule_type: string;
  time_of_day: string | null;
  days_of_week: string | null;
  repeat_interval_mins: number | null;
  max_duration_mins: number | null;
  window_duration_mins: number | null;
}

/** What a save posts for one board: the numbers in range, the schedule type and days as they were. */
export function scheduleBody(platform: string, e: Editor): ScheduleBody {
  return {
    platform,
    enabled: e.enabled,
    schedule_type: e.scheduleType || 'daily',
    time_of_day: e.startTime.trim() ? e.startTime : null,
    days_of_week: e.daysOfWeek,
    repeat_interval_mins: toMinutes(clampField(e.repeatEvery), e.repeatEveryUnit),
    max_duration_mins: toMinutes(clampField(e.maxDuration), e.maxDurationUnit),
    window_duration_mins: toMinutes(clampField(e.window), e.windowUnit),
  };
}

/** The boards a save sends: those the user changed, in the order of `order`. */
export const boardsToSave = (order: readonly string[], edited: ReadonlySet<string>) => order.filter((s) => edited.has(s));

export interface SaveOutcome {
  slug: string;
  error: string | null;
}

const FIELD_WORDS = new Map<string, string>([
  ['time_of_day', START_TIME_LABEL],
  ...NUMBER_FIELDS.map((f): [string, string] => [f.member, f.label]),
]);
const FIELD_NAMES = new RegExp(`\\b(${[...FIELD_WORDS.keys()].join('|')})\\b`, 'g');

/** A refusal as the page words it: a field the backend names by its member is named by its label. */
export const refusalText = (message: string): string => message.replace(FIELD_NAMES, (m) => `"${FIELD_WORDS.get(m)}"`);

/** The toasts of a save: one success for what saved, one error for what failed, naming the board and why. */
export function saveToasts(outcomes: readonly SaveOutcome[]): { success: string | null; error: string | null } {
  const saved = outcomes.filter((o) => o.error === null).length;
  const failed = outcomes.filter((o) => o.error !== null);
  const why = (o: SaveOutcome) => `${boardDisplayName(o.slug)}: ${refusalText(o.error ?? '')}`;
  let error: string | null = null;
  if (failed.length === 1) error = `Failed to save ${why(failed[0])}`;
  else if (failed.length > 1) error = `Failed to save ${failed.length} platforms (${why(failed[0])})`;
  return { success: saved > 0 ? `Schedule saved for ${countOf(saved, 'platform')}` : null, error };
}

// ---------------------------------------------------------------------------
// Start times

const pad = (n: number) => String(n).padStart(2, '0');
/** "09:30 AM" for the half hour `i` of the day (0 = midnight). */
export function halfHour(i: number): string {
  const h24 = Math.floor(i / 2);
  const h12 = h24 % 12 === 0 ? 12 : h24 % 12;
  return `${pad(h12)}:${i % 2 ? '30' : '00'} ${h24 < 12 ? 'AM' : 'PM'}`;
}

const range = (from: number, to: number) => Array.from({ length: to - from }, (_, k) => halfHour(from + k));

export const START_TIME_GROUPS: readonly { label: string; times: string[] }[] = [
  { label: 'Morning', times: range(12, 24) },
  { label: 'Afternoon', times: range(24, 36) },
  { label: 'Evening', times: range(36, 48) },
  { label: 'Overnight', times: range(0, 12) },
];

// ---------------------------------------------------------------------------
// Status texts

/** A backend date-time formatted by `format`; a text that cannot be read as one is shown as it is. */
export type DateText = (text: string) => string;

export function statusTexts(e: Editor, date: DateText) {
  const { lastRunAt, nextRunAt } = e.status;
  return {
    lastRun: lastRunAt ? date(lastRunAt) : 'Never',
    nextRun: !e.enabled ? 'Off' : nextRunAt ? date(nextRunAt) : 'Not scheduled yet',
  };
}

export const todayText = (sessionsToday: number): string => countOf(sessionsToday, 'session');

/** The note under a board after a run that did not start or stopped early, or null. */
export function resultNote(status: ScheduleStatus, date: DateText): string | null {
  const { lastResult, lastResultAt, lastResultMessage, lastResultReason } = status;
  const when = lastResultAt && date(lastResultAt) !== lastResultAt ? ` (${date(lastResultAt)})` : '';
  const why = lastResultMessage ?? lastResultReason ?? '';
  if (lastResult === 'blocked') {
    const after =
      lastResultReason === 'concurrency_cap'
        ? 'It keeps trying every minute and will start as soon as a slot frees up, as long as its window is still open.'
        : 'It retries every minute, so it will start on its own once this is sorted.';
    return `Last scheduled run didn't start${when}. ${why}${why ? ' ' : ''}${after}`;
  }
  if (lastResult === 'stopped') return `Last run stopped early${when}. ${why}`.trim();
  return null;
}

/** The capacity note's lines when more boards are on than can run at once, else null. */
export function capacityNote(enabled: number, capacity: unknown): { title: string; lines: string[] } | null {
  const c = asObject(capacity);
  const cap = mins(c?.effective_cap) ?? mins(c?.max_contexts);
  if (cap === null || enabled <= cap) return null;
  const memory =
    c?.limited_by === 'memory' && typeof c.available_gb === 'number'
      ? `The limit is memory right now — ${c.available_gb} GB free, about 1.2 GB per browser. Closing other apps raises it.`
      : 'You can raise it in Settings → Pace & load → Concurrent browsers.';
  return {
    title: `This machine runs ${countOf(cap, 'platform')} at a time`,
    lines: [
      `You've scheduled ${enabled}. That's fine — nothing fails. The scheduler starts the first ${cap}, and the other ${
        enabled - cap
      } wait their turn: it re-checks every minute and starts each one as soon as a slot frees up.`,
      memory,
    ],
  };
}

/** Sessions started today per board, from GET /api/jobs/sessions/today. */
export function readSessions(answer: unknown): Record<string, number> {
  const s = asObject(asObject(answer)?.sessions) ?? {};
  return Object.fromEntries(Object.entries(s).filter((e): e is [string, number] => typeof e[1] === 'number'));
}
