// The date ranges of the charts and the day counts they send.

export type RangeKey = 'today' | 'yesterday' | '7days' | '14days' | '30days' | '90days' | 'alltime';

export interface Range {
  key: RangeKey;
  label: string;
  days: number;
}

export const RANGES: readonly Range[] = [
  { key: 'today', label: 'Today', days: 1 },
  { key: 'yesterday', label: 'Yesterday', days: 2 },
  { key: '7days', label: 'Last 7 Days', days: 7 },
  { key: '14days', label: 'Last 14 Days', days: 14 },
  { key: '30days', label: 'Last 30 Days', days: 30 },
  { key: '90days', label: 'Last 90 Days', days: 90 },
  { key: 'alltime', label: 'All Time', days: 365 },
];

export const DEFAULT_RANGE: RangeKey = '7days';

/** The range of a key; an unknown key is the default range, with its own label and days. */
export function rangeFor(key: string): Range {
  return RANGES.find((r) => r.key === key) ?? RANGES.find((r) => r.key === DEFAULT_RANGE)!;
}

/**
 * The `days` a request sends: All Time sends none to the overview and the daily
 * series, and 365 to every other series.
 */
export function requestDays(range: Range, call: 'overview' | 'series'): number | null {
  return range.key === 'alltime' && call === 'overview' ? null : range.days;
}
