// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { funnelSteps } from '../../../shared/domain/pipeline';
import {
  boardRate,
  clampPage,
  heatmapRange,
  horizontalHeight,
  hourlyBuckets,
  jobStatsBars,
  pageCount,
  pageItems,
  sessionsByBoard,
} from './chartData';
import { chartsToAdd, DEFAULT_CHARTS, parseStoredCharts, reorder } from './chartList';
import {
  axisTooltip,
  escapeHtml,
  funnelOption,
  funnelRightMargin,
  horizontalBarOption,
  LABEL_MARGINS,
  readChartColours,
  reasonsTooltip,
  tooltipValue,
} from './chartOptions';
import { rangeFor, requestDays } from './ranges';
import { activitySummary, goalColour, goalProgress, parseGoalInput, roundOneDecimal, storedGoal, weeklyActual } from './summary';

const colours = readChartColours(() => '');

describe('ranges', () => {
  it.each([
    ['yesterday', 'Yesterday', 2],
    ['alltime', 'All Time', 365],
    ['last-fortnight', 'Last 7 Days', 7],
    ['', 'Last 7 Days', 7],
  ])('%j is labelled %s and sends %d days', (key, label, days) => {
    const r = rangeFor(key);
    expect([r.label, r.days]).toEqual([label, days]);
  });

  it('sends no days to the overview and the daily series for All Time, 365 to the others', () => {
    const all = rangeFor('alltime');
    expect([requestDays(all, 'overview'), requestDays(all, 'series')]).toEqual([null, 365]);
    expect(requestDays(rangeFor('30days'), 'overview')).toBe(30);
  });
});

describe('activity summary', () => {
  it.each([
    ['two thirds round half up', { applied: 2, failed: 1, skipped: 0, found: 10 }, 7, { successRate: 66.7, jobsPending: 7, dailyAverage: 2 / 7 }],
    ['an exact half rounds up', { applied: 1, failed: 7, skipped: 0, found: 8 }, 7, { successRate: 12.5 }],
    ['nothing processed is 0 %', { applied: 0, failed: 0, skipped: 0, found: 3 }, 1, { successRate: 0, jobsPending: 3, dailyAverage: 0 }],
    ['pending never goes below 0', { applied: 5, failed: 5, skipped: 5, found: 4 }, 30, { jobsPending: 0, dailyAverage: 5 / 30 }],
  ])('%s', (_label, totals, days, expected) => {
    expect(activitySummary(totals, { key: '7days', label: '', days })).toMatchObject(expected);
  });

  it.each([
    [1.15, 1.2],
    [1.05, 1.1],
    [66.66, 66.7],
    [0.04, 0],
  ])('rounds %d to one decimal as %d', (x, y) => {
    expect(roundOneDecimal(x)).toBe(y);
  });
});

describe('weekly goal', () => {
  it.each([
    ['-5', 40, 1],
    ['0', 40, 40],
    ['abc', 40, 40],
    ['', 40, 40],
    ['12.7', 40, 12],
    ['75', 40, 75],
  ])('the field %j with goal %d saves %d', (text, current, saved) => {
    expect(parseGoalInput(text, current)).toBe(saved);
  });

  it.each([
    [null, 50],
    ['30', 30],
    ['0', 50],
    ['-4', 50],
    ['ten', 50],
  ])('the stored %j reads as %d', (text, goal) => {
    expect(storedGoal(text)).toBe(goal);
  });

  it.each([
    [50, 50, 100, '--success'],
    [80, 50, 100, '--success'],
    [30, 50, 60, '--warning'],
    [29, 50, 58, '--accent-primary'],
    [10, 0, 0, '--accent-primary'],
  ])('%d of %d is %d %% in %s', (actual, goal, progress, colour) => {
    expect(goalProgress(actual, goal)).toBe(progress);
    expect(goalColour(progress)).toBe(colour);
  });

  it('counts the week from the trend on the 7-day range, else from the daily average', () => {
    const trend = [{ applied: 3 }, { applied: 4 }];
    expect(weeklyActual(rangeFor('7days'), trend, 9)).toBe(7);
    expect(weeklyActual(rangeFor('7days'), undefined, 1.5)).toBe(11);
    expect(weeklyActual(rangeFor('30days'), trend, 2.2)).toBe(15);
  });
});

describe('the chart list', () => {
  it.each([
    ['nothing stored', null, DEFAULT_CHARTS],
    ['unreadable text', '{not json', DEFAULT_CHARTS],
    ['an object', '{"trend":1}', DEFAULT_CHARTS],
    ['an empty array', '[]', DEFAULT_CHARTS],
    ['two known ids in order', '["heatmap","trend"]', ['heatmap', 'trend']],
    ['repeats, unknown ids and non-texts', '["trend",7,"pie","trend",null,"hourly"]', ['trend', 'hourly']],
    ['only unknown ids', '["pie"]', DEFAULT_CHARTS],
  ])('%s gives the right list', (_label, stored, expected) => {
    expect(parseStoredCharts(stored)).toEqual(expected);
  });

  it.each([
    ['first of three onto the third', 'a', 'c', ['b', 'c', 'a']],
    ['third onto the first', 'c', 'a', ['c', 'a', 'b']],
    ['onto itself', 'b', 'b', ['a', 'b', 'c']],
    ['onto a chart not listed', 'a', 'z', ['a', 'b', 'c']],
  ])('reorders %s', (_label, dragged, target, expected) => {
    expect(reorder(['a', 'b', 'c'], dragged, target)).toEqual(expected);
  });

  it('offers the charts not displayed, in catalogue order', () => {
    expect(chartsToAdd(['hourly', 'trend', 'platform_perf', 'reasons', 'success_rate', 'outcome_funnel', 'job_stats', 'platform_rate', 'job_titles', 'companies', 'sessions'])).toEqual([
      'locations',
      'heatmap',
    ]);
  });
});

describe('chart data', () => {
  it('fills 24 hourly buckets, 0 where no row has the hour', () => {
    const bars = hourlyBuckets([{ hour: 14, applied: 6 }]);
    expect(bars).toHaveLength(24);
    expect(bars.filter((b) => b.value > 0)).toEqual([{ label: '14:00', value: 6 }]);
    expect([bars[0].label, bars[23].label]).toEqual(['00:00', '23:00']);
    expect(hourlyBuckets(undefined).every((b) => b.value === 0)).toBe(true);
  });

  it('groups sessions by board in order of first appearance, "Unknown" for none', () => {
    expect(
      sessionsByBoard([
        { platform: 'dice', jobs_applied: 2 },
        { platform: '', jobs_applied: 1 },
        { platform: 'indeed', jobs_applied: 4 },
        { platform: 'dice', jobs_applied: 3 },
        { jobs_applied: 'x' },
      ]),
    ).toEqual([
      { board: 'dice', applied: 5, sessions: 2 },
      { board: 'Unknown', applied: 1, sessions: 2 },
      { board: 'indeed', applied: 4, sessions: 1 },
    ]);
  });

  it.each([
    [{ applied: 2, failed: 1 }, 66.7],
    [{ applied: 0, failed: 0 }, 0],
    [{ applied: 5, failed: 0 }, 100],
  ])('rates %j at %d %%', (b, rate) => {
    expect(boardRate(b)).toBe(rate);
  });

  it('pages boards three at a time and keeps the page inside the list when it shrinks', () => {
    const seven = ['a', 'b', 'c', 'd', 'e', 'f', 'g'];
    expect(pageCount(7)).toBe(3);
    expect([0, 1, 2].map((p) => pageItems(seven, p).length)).toEqual([3, 3, 1]);
    expect(clampPage(2, 4)).toBe(1);
    expect(pageItems(['a', 'b', 'c', 'd'], 2)).toEqual(['d']);
    expect(clampPage(2, 0)).toBe(0);
  });

  it('takes "In Progress" from the pending count', () => {
    expect(jobStatsBars({ applied: 9, failed: 2, skipped: 1, found: 20 }, 8).map((b) => b.value)).toEqual([9, 2, 1, 8]);
  });

  it('spans the heatmap from the earliest to the latest day, its scale from at least 1', () => {
    expect(heatmapRange([{ day: '2026-05-09', count: 0 }, { day: '2026-04-30', count: 0 }, { day: '2026-05-01', count: 0 }])).toEqual({
      from: '2026-04-30',
      to: '2026-05-09',
      max: 1,
    });
    expect(heatmapRange([{ day: '2026-05-09', count: 12 }])?.max).toBe(12);
    expect(heatmapRange([])).toBeNull();
  });
});

describe('horizontal charts', () => {
  it.each([
    [0, 300],
    [10, 300],
    [11, 312],
    [20, 528],
  ])('%d rows are %d px high', (rows, height) => {
    expect(horizontalHeight(rows)).toBe(height);
  });

  it('shows every label at 11 px, cut with "…" 12 px short of the margin', () => {
    const option = horizontalBarOption(colours, [{ label: 'A very long location name indeed', value: 1 }], {
      name: 'Applications',
      color: '#000',
      margin: LABEL_MARGINS.locations,
    }) as { grid: { left: number }; yAxis: { axisLabel: Record<string, unknown> } };
    expect(option.grid.left).toBe(160);
    expect(option.yAxis.axisLabel).toMatchObject({ interval: 0, fontSize: 11, width: 148, overflow: 'truncate', ellipsis: '…' });
  });
});

describe('funnel', () => {
  const steps = funnelSteps([
    ...Array(120).fill({ status: 'completed', outcome: 'responded' }),
    ...Array(880).fill({ status: 'completed', outcome: null }),
  ]);

  it('leaves room for the longest label, at least 132 px', () => {
    expect(funnelRightMargin([{ label: 'Offer', count: 1 }])).toBe(132);
    // "Interviewing  123456" is 20 characters: 12 + 140 + 8.
    expect(funnelRightMargin([{ label: 'Interviewing', count: 123456 }])).toBe(160);
  });

  it('draws the steps in order from 10 % to 100 % wide, the widest at the first count', () => {
    const series = (funnelOption(colours, steps) as { series: Record<string, unknown>[] }).series[0];
    expect(series).toMatchObject({ sort: 'none', minSize: '10%', maxSize: '100%', gap: 2, min: 0, max: 1000 });
    expect((series.data as { name: string; value: number }[]).map((d) => [d.name, d.value])).toEqual([
      ['Applied', 1000],
      ['Responded', 120],
      ['Interviewing', 0],
      ['Offer', 0],
      ['Landed', 0],
    ]);
  });
});

describe('tooltips', () => {
  it('show a reason and its examples as text, never as markup', () => {
    const html = reasonsTooltip([{ reason: '<img src=x onerror=alert(1)>', count: 3, examples: ['Dev at "A&B"'] }])([{ dataIndex: 0 }]);
    expect(html).toBe('&lt;img src=x onerror=alert(1)&gt;: <b>3</b><br/>• Dev at &quot;A&amp;B&quot;');
    const doc = new DOMParser().parseFromString(html, 'text/html');
    expect(doc.querySelector('img')).toBeNull();
  });

  it.each([
    [undefined, '—'],
    ['', '—'],
    ['-', '—'],
    [[1, 2, 42], '42%'],
    [0, '0%'],
  ])('show the value %j as %s', (value, shown) => {
    expect(tooltipValue(value, shown.endsWith('%') ? '%' : '')).toBe(shown);
  });

  it('put the category first and one line per series', () => {
    const html = axisTooltip('%')([
      { axisValueLabel: 'Mon <b>', marker: '<span></span>', seriesName: 'Rate', value: 50 },
      { axisValueLabel: 'Mon <b>', marker: '', seriesName: "O'Brien", value: '-' },
    ]);
    expect(html).toBe('Mon &lt;b&gt;<br/><span></span>Rate: <b>50%</b><br/>O&#39;Brien: <b>—</b>');
    expect(escapeHtml(`&<>"'`)).toBe('&amp;&lt;&gt;&quot;&#39;');
  });
});
