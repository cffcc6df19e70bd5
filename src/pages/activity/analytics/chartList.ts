// The chart catalogue and the user's arranged list of charts.

export const CHART_CATALOGUE = [
  { id: 'trend', title: 'Application Trend' },
  { id: 'platform_perf', title: 'Platform Performance' },
  { id: 'reasons', title: 'Fail Reasons' },
  { id: 'success_rate', title: 'Completion Rate Over Time' },
  { id: 'outcome_funnel', title: 'Outcome Funnel' },
  { id: 'job_stats', title: 'Job Statistics' },
  { id: 'platform_rate', title: 'Platform Success Rate' },
  { id: 'job_titles', title: 'Job Title Distribution' },
  { id: 'companies', title: 'Company Distribution' },
  { id: 'hourly', title: 'Time of Day' },
  { id: 'sessions', title: 'Session Performance' },
  { id: 'locations', title: 'Top Locations' },
  { id: 'heatmap', title: 'Activity Heatmap' },
] as const;

export type ChartId = (typeof CHART_CATALOGUE)[number]['id'];

export const CHARTS_KEY = 'corvane_analytics_charts';

export const DEFAULT_CHARTS: readonly ChartId[] = ['trend', 'platform_perf', 'outcome_funnel', 'reasons', 'heatmap', 'job_stats', 'success_rate'];

const KNOWN: ReadonlyMap<string, string> = new Map(CHART_CATALOGUE.map((c) => [c.id, c.title]));

export const chartTitle = (id: ChartId): string => KNOWN.get(id) ?? id;

/**
 * The stored list: the known chart ids of a JSON array, each once, in order.
 * Anything else (missing, unreadable, not an array, nothing known) is the default list.
 */
export function parseStoredCharts(text: string | null): ChartId[] {
  let value: unknown;
  try {
    value = text === null ? null : JSON.parse(text);
  } catch {
    value = null;
  }
  if (!Array.isArray(value)) return [...DEFAULT_CHARTS];
  const seen = new Set<string>();
  const out: ChartId[] = [];
  for (const id of value) {
    if (typeof id !== 'string' || !KNOWN.has(id) || seen.has(id)) continue;
    seen.add(id);
    out.push(id as ChartId);
  }
  return out.length ? out : [...DEFAULT_CHARTS];
}

/** Moves the dragged chart to the target's place: after a later target, before an earlier one. */
export function reorder<T>(list: readonly T[], dragged: T, target: T): T[] {
  const from = list.indexOf(dragged);
  const to = list.indexOf(target);
  if (from < 0 || to < 0 || from === to) return [...list];
  const next = [...list];
  next.splice(from, 1);
  next.splice(to, 0, dragged);
  return next;
}

/** The catalogue's charts not displayed, in catalogue order. */
export function chartsToAdd(list: readonly ChartId[]): ChartId[] {
  return CHART_CATALOGUE.map((c) => c.id).filter((id) => !list.includes(id));
}
