import { describe, expect, it } from 'vitest';
import { localDaySeries, parseDailySeries, sortByDate, valueOnDate } from './dailySeries';
import { useFixedZone } from '../test/fixedZone';

// A zone with a daylight-saving change, so local days are not all 24 hours.
useFixedZone('America/New_York');

describe('daily series', () => {
  it('keeps the calendar date of each entry and reads missing counts as 0', () => {
    expect(
      parseDailySeries({
        daily_stats: [
          { date: '2026-05-09T00:00:00', jobs_applied: 4 },
          { date: '2026-05-08', jobs_applied: null },
          { date: 20260507, jobs_applied: 3 },
          { jobs_applied: 1 },
        ],
      }),
    ).toEqual([
      { date: '2026-05-09', applied: 4 },
      { date: '2026-05-08', applied: 0 },
    ]);
    expect(parseDailySeries({})).toEqual([]);
  });

  it('sorts by date, oldest first', () => {
    const points = [{ date: '2026-05-09', applied: 1 }, { date: '2026-04-30', applied: 2 }, { date: '2026-05-01', applied: 3 }];
    expect(sortByDate(points).map((p) => p.date)).toEqual(['2026-04-30', '2026-05-01', '2026-05-09']);
  });

  it('gives one value per local date up to today, 0 where missing, across a clock change', () => {
    const series = [
      { date: '2026-03-09', applied: 5 },
      { date: '2026-03-07', applied: 2 },
      { date: '2026-02-20', applied: 9 },
    ];
    // 00:30 local on the day after the spring change: still that local date.
    const today = new Date(2026, 2, 9, 0, 30);
    expect(localDaySeries(series, 4, today)).toEqual([
      { date: '2026-03-06', applied: 0 },
      { date: '2026-03-07', applied: 2 },
      { date: '2026-03-08', applied: 0 },
      { date: '2026-03-09', applied: 5 },
    ]);
    expect(localDaySeries(series, 14, today)).toHaveLength(14);
    expect(valueOnDate(series, '2026-03-09')).toBe(5);
    expect(valueOnDate(series, '2026-03-10')).toBe(0);
  });
});
