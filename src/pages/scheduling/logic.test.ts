import { describe, expect, it } from 'vitest';
import { changedFields, rebase } from '../../shared/components/draft';
import {
  boardsToSave,
  capacityNote,
  clampField,
  editorFrom,
  halfHour,
  minutesToEditor,
  readSchedules,
  readWhole,
  resultNote,
  saveToasts,
  scheduleBody,
  START_TIME_GROUPS,
  editorsFor,
  inRange,
  type Editor,
} from './logic';

const schedule = (over: Record<string, unknown> = {}) => ({
  id: 1,
  platform: 'linkedin',
  time_of_day: '07:45 AM',
  schedule_type: 'daily',
  days_of_week: null,
  enabled: true,
  repeat_interval_mins: 90,
  max_duration_mins: 240,
  window_duration_mins: 45,
  ...over,
});
const read = (...s: Record<string, unknown>[]) => readSchedules({ schedules: s.map(schedule) });

describe('minutes in the editor', () => {
  it.each<[number | null, 'repeatEvery' | 'maxDuration' | 'window', [number, string]]>([
    [90, 'repeatEvery', [90, 'min']],
    [120, 'repeatEvery', [2, 'hr']],
    [null, 'repeatEvery', [30, 'min']],
    [0, 'maxDuration', [4, 'hr']],
    [-5, 'window', [8, 'hr']],
    [45, 'window', [45, 'min']],
  ])('%s minutes in %s show as %j', (m, field, [value, unit]) => {
    expect(minutesToEditor(m, field)).toEqual({ value, unit });
  });

  it('reads a schedule into an editor, and a board without one gets the defaults', () => {
    const [s] = read({});
    expect(editorFrom(s)).toMatchObject({
      startTime: '07:45 AM',
      repeatEvery: '90',
      repeatEveryUnit: 'min',
      maxDuration: '4',
      maxDurationUnit: 'hr',
      window: '45',
      windowUnit: 'min',
      enabled: true,
    });
    expect(editorFrom(null)).toMatchObject({ startTime: '09:00 AM', repeatEvery: '30', maxDuration: '4', window: '8', enabled: false });
    expect(read({ platform: '' }, { platform: 7 })).toEqual([]);
    expect(read({ schedule_type: undefined })[0].scheduleType).toBe('daily');
  });
});

describe('number fields', () => {
  it.each<[string, number]>([
    ['45', 45],
    ['12abc', 12],
    ['-30', -30],
    ['0', 1],
    ['', 1],
    ['abc', 1],
    [' 7 ', 7],
  ])('%j is read as %i', (typed, n) => {
    expect(readWhole(typed)).toBe(n);
  });

  it.each<[string, number]>([
    ['-30', 1],
    ['0', 1],
    ['90', 90],
    ['5000', 5000],
    ['36', 36],
  ])('%j is kept as %i: at least 1, and no day-long cap', (typed, n) => {
    expect(clampField(typed)).toBe(n);
  });
});

describe('saving', () => {
  const editor = (over: Partial<Editor> = {}): Editor => ({ ...editorFrom(null), ...over });

  it('sends only the changed boards, in board order', () => {
    expect(boardsToSave(['indeed', 'dice', 'linkedin'], new Set(['linkedin', 'indeed']))).toEqual(['indeed', 'linkedin']);
    expect(boardsToSave(['indeed'], new Set())).toEqual([]);
  });

  it.each<[string, Partial<Editor>, Record<string, unknown>]>([
    [
      'durations in minutes, typed numbers brought into range',
      { maxDuration: '4', maxDurationUnit: 'hr', window: '45', windowUnit: 'min', repeatEvery: '-10' },
      { max_duration_mins: 240, window_duration_mins: 45, repeat_interval_mins: 1 },
    ],
    ['a time not among the offered ones goes back unchanged', { startTime: '07:45 AM' }, { time_of_day: '07:45 AM' }],
    ['an empty time is null', { startTime: ' ' }, { time_of_day: null }],
  ])('%s', (_name, over, expected) => {
    expect(scheduleBody('dice', editor(over))).toMatchObject({ platform: 'dice', ...expected });
  });

  it('keeps a weekly schedule weekly, with its days, when only the time changes', () => {
    const [weekly] = read({ schedule_type: 'weekly', days_of_week: 'mon,wed,fri' });
    const body = scheduleBody('linkedin', { ...editorFrom(weekly), startTime: '10:00 AM' });
    expect(body).toEqual({
      platform: 'linkedin',
      enabled: true,
      schedule_type: 'weekly',
      time_of_day: '10:00 AM',
      days_of_week: 'mon,wed,fri',
      repeat_interval_mins: 90,
      max_duration_mins: 240,
      window_duration_mins: 45,
    });
  });

  it.each<[string, { slug: string; error: string | null }[], string | null, string | null]>([
    ['all saved', [{ slug: 'dice', error: null }, { slug: 'indeed', error: null }], 'Schedule saved for 2 platforms', null],
    ['one of two failed', [{ slug: 'dice', error: null }, { slug: 'indeed', error: 'Invalid time' }], 'Schedule saved for 1 platform', 'Failed to save Indeed: Invalid time'],
    [
      'several failed',
      [{ slug: 'dice', error: 'unknown error' }, { slug: 'indeed', error: 'Invalid time' }],
      null,
      'Failed to save 2 platforms (Dice: unknown error)',
    ],
    [
      'a refusal names the field as the page does',
      [{ slug: 'linkedin', error: 'window_duration_mins must be at most max_duration_mins times 9' }],
      null,
      'Failed to save LinkedIn: "Stop repeating after" must be at most "Max duration" times 9',
    ],
    [
      'the start time by its label',
      [{ slug: 'ziprecruiter', error: 'time_of_day must look like 09:00 AM' }],
      null,
      'Failed to save ZipRecruiter: "Start time" must look like 09:00 AM',
    ],
  ])('%s', (_name, outcomes, success, error) => {
    expect(saveToasts(outcomes)).toEqual({ success, error });
  });
});

describe('later reads', () => {
  it('a board without edits takes each fresh read; a changed board keeps the fields the user changed and takes the rest, its status too', () => {
    const boards = ['linkedin', 'dice', 'indeed'].map((slug) => ({ slug }));
    const first = editorsFor(boards, read({ platform: 'linkedin' }, { platform: 'dice', enabled: false }));
    const editors = { ...first, dice: { ...first.dice, enabled: true, repeatEvery: '0090' } };
    const later = editorsFor(
      boards,
      read(
        { platform: 'linkedin', time_of_day: '11:00 AM', next_run_at: '2026-05-02 11:00:00' },
        { platform: 'dice', time_of_day: '08:00 AM', enabled: false, repeat_interval_mins: 20, last_result: 'blocked', last_result_reason: 'concurrency_cap' },
        { platform: 'indeed', time_of_day: '05:00 PM' },
      ),
    );
    const next = rebase(first, editors, later);
    expect(next.linkedin).toMatchObject({ startTime: '11:00 AM', status: { nextRunAt: '2026-05-02 11:00:00' } });
    expect(next.dice).toMatchObject({ startTime: '08:00 AM', enabled: true, repeatEvery: '0090', status: { lastResult: 'blocked' } });
    expect(next.indeed.startTime).toBe('05:00 PM');
    expect(changedFields(later, next, inRange)).toEqual(['dice']);
    // "0090" is 90 as a save reads it: only the switch is unsaved against the first read.
    expect(changedFields(first, { ...first, dice: { ...first.dice, repeatEvery: '0090' } }, inRange)).toEqual([]);
  });
});

describe('texts', () => {
  const date = (t: string) => (t.startsWith('2026') ? 'May 1, 9:00 AM' : t);
  it.each<[string, Partial<Editor['status']>, string | null]>([
    ['no result', {}, null],
    [
      'blocked by the cap, with a readable time',
      { lastResult: 'blocked', lastResultReason: 'concurrency_cap', lastResultMessage: 'All browser slots were busy.', lastResultAt: '2026-05-01 09:00:00' },
      "Last scheduled run didn't start (May 1, 9:00 AM). All browser slots were busy. It keeps trying every minute and will start as soon as a slot frees up, as long as its window is still open.",
    ],
    [
      'blocked for another reason, the reason shown without a message',
      { lastResult: 'blocked', lastResultReason: 'signed_out', lastResultAt: 'yesterday' },
      "Last scheduled run didn't start. signed_out It retries every minute, so it will start on its own once this is sorted.",
    ],
    ['stopped early', { lastResult: 'stopped', lastResultMessage: 'Window ended.', lastResultAt: '2026-05-01 09:00:00' }, 'Last run stopped early (May 1, 9:00 AM). Window ended.'],
  ])('%s', (_name, over, note) => {
    expect(resultNote({ ...editorFrom(null).status, ...over }, date)).toBe(note);
  });

  it.each<[number, unknown, string | null]>([
    [3, { effective_cap: 3 }, null],
    [4, { effective_cap: 3, max_contexts: 5 }, 'the other 1 wait their turn'],
    [4, { max_contexts: 2, limited_by: 'memory', available_gb: 2.1 }, 'The limit is memory right now — 2.1 GB free, about 1.2 GB per browser. Closing other apps raises it.'],
    [2, { max_contexts: 1 }, 'You can raise it in Settings → Pace & load → Concurrent browsers.'],
    [5, undefined, null],
  ])('%i boards on with %j', (enabled, capacity, part) => {
    const note = capacityNote(enabled, capacity);
    if (part === null) expect(note).toBeNull();
    else expect(note?.lines.join(' ')).toContain(part);
  });

  it('offers the 48 half hours under four headings, morning first', () => {
    expect(START_TIME_GROUPS.map((g) => [g.label, g.times[0], g.times.at(-1)])).toEqual([
      ['Morning', '06:00 AM', '11:30 AM'],
      ['Afternoon', '12:00 PM', '05:30 PM'],
      ['Evening', '06:00 PM', '11:30 PM'],
      ['Overnight', '12:00 AM', '05:30 AM'],
    ]);
    expect(START_TIME_GROUPS.flatMap((g) => g.times)).toHaveLength(48);
    expect([halfHour(0), halfHour(25)]).toEqual(['12:00 AM', '12:30 PM']);
  });
});
