import { describe, expect, it } from 'vitest';
import { toApplicationRecord, type ApplicationRecord } from '../../../shared/domain/jobs';
import { useFixedZone } from '../../../shared/test/fixedZone';
import {
  boardChips,
  dayNumber,
  DEFAULT_FILTERS,
  dayGroup,
  drawerTime,
  groupByDay,
  isHeader,
  prepare,
  rowTime,
  visibleAfter,
  visibleRecords,
  type Shown,
} from './jobsList';
import { failedCount, numericJobId, requeuedText, requeueIds, retryTexts } from './maintenance';

useFixedZone('America/New_York');

// Tuesday 9 March 2027, 00:30 local: a day after the spring clock change.
const NOW = new Date(2027, 2, 9, 0, 30);

const rec = (id: string, appliedDate: string, extra: Record<string, unknown> = {}): ApplicationRecord =>
  toApplicationRecord({ id, applied_date: appliedDate, application_status: 'completed', platform: 'indeed', ...extra })!;

describe('day groups', () => {
  it.each([
    ['00:05 today', new Date(2027, 2, 9, 0, 5), '0-today', 'TODAY'],
    ['23:59 yesterday', new Date(2027, 2, 8, 23, 59), '1-yesterday', 'YESTERDAY'],
    ['the day before yesterday', new Date(2027, 2, 7, 12, 0), '2-2027-03-07', 'SUNDAY, MARCH 7'],
    ['six days back', new Date(2027, 2, 3, 0, 0), '2-2027-03-03', 'WEDNESDAY, MARCH 3'],
    ['seven days back', new Date(2027, 2, 2, 23, 59), '3-2027-03-02', 'MARCH 2, 2027'],
    ['last year', new Date(2026, 11, 31, 12, 0), '3-2026-12-31', 'DECEMBER 31, 2026'],
  ])('%s', (_label, date, key, label) => {
    expect(dayGroup(date, NOW, 'en-US')).toEqual({ key, label });
  });

  it('groups in the order of the sort and puts unreadable dates in a last group of their own', () => {
    const list = [
      rec('1', '2027-03-08 10:00:00'),
      rec('2', 'not a date'),
      rec('3', '2027-03-09 00:10:00'),
      rec('4', '2027-03-08 22:00:00'),
      rec('5', ''),
    ];
    const shape = (sort: 'newest' | 'oldest') =>
      groupByDay(visibleRecords(prepare(list), { ...DEFAULT_FILTERS, sort }, NOW), NOW, 'en-US').map((i) => (isHeader(i) ? i.label : i.record.id));
    expect(shape('newest')).toEqual(['TODAY', '3', 'YESTERDAY', '4', '1', 'UNKNOWN DATE', '2', '5']);
    expect(shape('oldest')).toEqual(['YESTERDAY', '1', '4', 'TODAY', '3', 'UNKNOWN DATE', '2', '5']);
  });
});

describe('filters', () => {
  const list = [
    rec('1', '2027-03-09 00:10:00', { company: 'Acme', job_title: 'Engineer', platform: 'dice' }),
    rec('2', '2027-03-08 23:50:00', { company: 'Globex', location: 'Remote', application_status: 'failed' }),
    rec('3', '2027-03-01 10:00:00', { company: 'Initech', url: 'https://jobs.example.com/ACME-42' }),
  ];
  const ids = (patch: Partial<typeof DEFAULT_FILTERS>) => visibleRecords(prepare(list), { ...DEFAULT_FILTERS, ...patch }, NOW).map((p) => p.record.id);

  it.each([
    ['nothing', {}, ['1', '2', '3']],
    ['the Today toggle at 00:30', { today: true }, ['1']],
    ['a status', { status: 'failed' as const }, ['2']],
    ['a board', { board: 'dice' }, ['1']],
    ['search over company, title, location and address, any case, trimmed', { search: '  acme ' }, ['1', '3']],
    ['search over location', { search: 'REMOTE' }, ['2']],
    ['oldest first', { sort: 'oldest' as const }, ['3', '2', '1']],
  ])('keeps the right records for %s', (_label, patch, expected) => {
    expect(ids(patch)).toEqual(expected);
  });

  it('narrows what was shown as the search grows, and matches a fresh filter at every step', () => {
    const prepared = prepare([...list, rec('4', '', { company: 'Acme Undated' })]);
    const steps: [string, Partial<typeof DEFAULT_FILTERS>, Date, string[]][] = [
      ['the whole list', {}, NOW, ['1', '2', '3', '4']],
      ['a letter every record has', { search: 'e' }, NOW, ['1', '2', '3', '4']],
      ['a longer search', { search: 'ac' }, NOW, ['1', '3', '4']],
      ['longer still', { search: 'acme' }, NOW, ['1', '3', '4']],
      ['a search that is not longer', { search: 'acm' }, NOW, ['1', '3', '4']],
      ['oldest first with the same search', { search: 'acm', sort: 'oldest' }, NOW, ['3', '1', '4']],
      ['narrowing in the oldest order', { search: 'acme ', sort: 'oldest' }, NOW, ['3', '1', '4']],
      ['a status added', { search: 'acme', sort: 'oldest', status: 'failed' }, NOW, []],
      ['Today', { today: true }, NOW, ['1']],
      ['Today, a day later, with a longer search', { today: true, search: 'a' }, new Date(NOW.getTime() + 86_400_000), []],
    ];
    let last: Shown | null = null;
    for (const [label, patch, now, expected] of steps) {
      const filters = { ...DEFAULT_FILTERS, ...patch };
      const visible = visibleAfter(prepared, filters, now, last);
      expect(visible.map((p) => p.record.id), label).toEqual(expected);
      expect(visible, label).toEqual(visibleRecords(prepared, filters, now));
      last = { prepared, filters, day: dayNumber(now), visible };
    }
  });

  it('gives back the records shown when a longer search drops none', () => {
    const prepared = prepare(list);
    const first = visibleAfter(prepared, DEFAULT_FILTERS, NOW, null);
    const last = { prepared, filters: DEFAULT_FILTERS, day: dayNumber(NOW), visible: first };
    expect(visibleAfter(prepared, { ...DEFAULT_FILTERS, search: 'e' }, NOW, last)).toBe(first);
    // A list read again is filtered afresh.
    expect(visibleAfter(prepare(list), { ...DEFAULT_FILTERS, search: 'e' }, NOW, last)).not.toBe(first);
  });

  it('offers the boards of the whole list, sorted, without blanks', () => {
    expect(boardChips([...list, rec('4', '', { platform: '' })].map((r) => r))).toEqual(['dice', 'indeed']);
  });
});

describe('row and drawer times', () => {
  const at = (d: Date) => d.getTime();
  it.each([
    ['today, 12-hour', new Date(2027, 2, 9, 0, 12), true, '12:12 AM'],
    ['today, 24-hour', new Date(2027, 2, 9, 0, 12), false, '00:12'],
    ['yesterday', new Date(2027, 2, 8, 15, 5), true, 'Mon 3:05 PM'],
    ['six whole days ago', new Date(2027, 2, 3, 1, 0), false, 'Wed 01:00'],
    ['seven whole days ago', new Date(2027, 2, 2, 0, 0), true, 'Mar 2'],
  ])('%s', (_label, date, hour12, shown) => {
    expect(rowTime(at(date), NOW, hour12, 'en-US')).toBe(shown);
  });

  it('shows "—" for a date that does not parse', () => {
    expect(rowTime(null, NOW, true)).toBe('—');
    expect(drawerTime(null, true)).toBe('—');
  });

  it('writes the drawer time in full in either clock', () => {
    const t = at(new Date(2026, 4, 9, 14, 3));
    expect(drawerTime(t, true, 'en-US')).toBe('Sat, May 9, 2026, 2:03 PM');
    expect(drawerTime(t, false, 'en-US')).toBe('Sat, May 9, 2026, 14:03');
  });
});

describe('queue maintenance', () => {
  it.each([
    ['42', 42],
    ['007', 7],
    ['', null],
    ['abc', null],
    ['1.5', null],
    ['-3', null],
    ['99999999999999999999', null],
  ])('reads the id %j as %j', (id, n) => {
    expect(numericJobId(id)).toBe(n);
  });

  it('requeues only numeric ids and says how many it skipped', () => {
    expect(requeueIds(['3', 'x-9', '12', ''])).toEqual({ ids: [3, 12], skipped: 2 });
    expect(requeuedText(2, 2)).toBe('Requeued 2 jobs — 2 skipped with an unreadable id');
    expect(requeuedText(1, 0)).toBe('Requeued 1 job');
  });

  it.each([
    [0, 'Retry failed', 'Nothing failed', 'Retry 0 failed jobs?'],
    [1, 'Retry failed (1)', 'Requeue 1 failed', 'Retry 1 failed job?'],
    [99, 'Retry failed (99)', 'Requeue 99 failed', 'Retry 99 failed jobs?'],
    [100, 'Retry failed (100+)', 'Requeue 100+ failed', 'Retry 100+ failed jobs?'],
  ])('words a failed list of %d', (n, label, tooltip, title) => {
    expect(retryTexts(n)).toEqual({ label, tooltip, confirmTitle: title });
    expect(failedCount(n)).toBe(n >= 100 ? '100+' : String(n));
  });
});
