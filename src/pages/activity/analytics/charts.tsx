// The thirteen charts: each reads its data and hands an option to ECharts.
import type { EChartsCoreOption } from 'echarts/core';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { asView, dataOf, KeptNote, LoadFailed, viewOf, viewOfAll, type Read, type ReadView } from '../../../shared/components/ReadState';
import { boardDisplayName } from '../../../shared/domain/boards';
import { useApplications, useJobStats } from '../../../shared/domain/jobs';
import { funnelSteps } from '../../../shared/domain/pipeline';
import {
  boardRate,
  boardTotals,
  chosenBoards,
  clampPage,
  datedSeries,
  heatDays,
  horizontalHeight,
  hourlyBuckets,
  jobStatsBars,
  namedCounts,
  pageCount,
  pageItems,
  reasonRows,
  sessionsByBoard,
} from './chartData';
import type { ChartId } from './chartList';
import {
  LABEL_MARGINS,
  barOption,
  funnelOption,
  groupedBarOption,
  heatmapOption,
  horizontalBarOption,
  lineOption,
  reasonsTooltip,
  type ChartColours,
} from './chartOptions';
import { EChart } from './EChart';
import { useJobTitles, useOverview, useSeries, useTrend, type ChartFilters } from './queries';

export const DEFAULT_EMPTY = 'Nothing to chart — nothing has happened in this window yet.';
const HEIGHT = 300;
const NONE: never[] = [];

interface ChartProps {
  filters: ChartFilters;
  enabled: boolean;
  colours: ChartColours;
  title: string;
  fullscreen: boolean;
}

interface FrameProps {
  title: string;
  /** What the chart is drawn from: it waits, fails or draws with it. */
  read: Read<unknown> | ReadView<unknown>;
  empty: boolean;
  emptyText?: string;
  option?: EChartsCoreOption;
  height?: number;
  fullscreen: boolean;
  children?: ReactNode;
}

function ChartFrame({ title, read, empty, emptyText = DEFAULT_EMPTY, option, height = HEIGHT, fullscreen, children }: FrameProps) {
  const view = asView(read);
  if (view.state === 'failed') return <LoadFailed what={title} error={view.error} onRetry={view.retry} />;
  if (view.state === 'loading') {
    return <div className="chart-placeholder" role="status" aria-label={`Loading ${title}`} data-read-state="loading" />;
  }
  const kept = view.state === 'kept' && <KeptNote what={title} view={view} />;
  if (empty || !option) {
    return (
      <>
        {kept}
        <div className="chart-empty" style={{ minHeight: HEIGHT }}>
          {emptyText}
        </div>
      </>
    );
  }
  return (
    <>
      {kept}
      <EChart option={option} label={title} style={{ height: fullscreen ? '100%' : height, minHeight: height }} />
      {children}
    </>
  );
}

function TrendChart({ filters, enabled, colours, title, fullscreen }: ChartProps) {
  const q = useTrend(filters, enabled);
  const view = viewOf(q);
  // The frame draws the read's state; the points are drawn only once it has data.
  const trend = dataOf(view) ?? NONE;
  const points = useMemo(() => trend.map((p) => ({ date: p.date, value: p.applied })).sort((a, b) => (a.date < b.date ? -1 : 1)), [trend]);
  const option = useMemo(() => lineOption(colours, points, { name: 'Applications', area: true }), [colours, points]);
  return <ChartFrame title={title} fullscreen={fullscreen} read={q} empty={points.length === 0} option={option} />;
}

function PlatformPerfChart({ filters, colours, title, fullscreen }: ChartProps) {
  const q = useOverview(filters);
  const boards = useMemo(() => chosenBoards(boardTotals(q.data?.platforms), filters.board), [q.data, filters.board]);
  const [page, setPage] = useState(0);
  const pages = pageCount(boards.length);
  const current = clampPage(page, boards.length);
  useEffect(() => {
    if (current !== page) setPage(current);
  }, [current, page]);
  const shown = useMemo(() => pageItems(boards, current), [boards, current]);
  const option = useMemo(
    () =>
      groupedBarOption(
        colours,
        shown.map((b) => boardDisplayName(b.platform)),
        [
          { name: 'Applied', color: colours.applied, values: shown.map((b) => b.applied) },
          { name: 'Failed', color: colours.failed, values: shown.map((b) => b.failed) },
          { name: 'Skipped', color: colours.skipped, values: shown.map((b) => b.skipped) },
        ],
      ),
    [colours, shown],
  );
  const paged = boards.length > 3;
  return (
    <ChartFrame
      title={title}
      fullscreen={fullscreen}
      read={q}
      empty={boards.length === 0}
      option={option}
      height={paged ? 272 : HEIGHT}
    >
      {paged && (
        <div className="chart-pager">
          <button type="button" className="icon-button" aria-label="Previous platforms" disabled={current === 0} onClick={() => setPage(current - 1)}>
            ‹
          </button>
          <span>
            {current + 1} / {pages}
          </span>
          <button type="button" className="icon-button" aria-label="Next platforms" disabled={current >= pages - 1} onClick={() => setPage(current + 1)}>
            ›
          </button>
        </div>
      )}
    </ChartFrame>
  );
}

function ReasonsChart({ filters, enabled, colours, title, fullscreen }: ChartProps) {
  const q = useSeries('/api/analytics/reasons', filters, enabled, 60);
  const reasons = useMemo(() => reasonRows(q.data?.reasons), [q.data]);
  const option = useMemo(
    () =>
      horizontalBarOption(
        colours,
        reasons.map((r) => ({ label: r.reason, value: r.count })),
        { name: 'Count', color: colours.failed, margin: LABEL_MARGINS.reasons, tooltip: reasonsTooltip(reasons) },
      ),
    [colours, reasons],
  );
  return (
    <ChartFrame
      title={title}
      fullscreen={fullscreen}
      read={q}
      empty={reasons.length === 0}
      emptyText="No failures recorded"
      option={option}
      height={horizontalHeight(reasons.length)}
    />
  );
}

function SuccessRateChart({ filters, enabled, colours, title, fullscreen }: ChartProps) {
  const q = useSeries('/api/analytics/success-rate-daily', filters, enabled);
  const points = useMemo(() => datedSeries(q.data?.daily, 'success_rate'), [q.data]);
  const option = useMemo(() => lineOption(colours, points, { name: 'Success Rate', percent: true }), [colours, points]);
  return <ChartFrame title={title} fullscreen={fullscreen} read={q} empty={points.length === 0} option={option} />;
}

function OutcomeFunnelChart({ filters, enabled, colours, title, fullscreen }: ChartProps) {
  const q = useApplications({ enabled });
  const view = viewOf(q);
  // The frame draws the read's state; the steps are drawn only once it has data.
  const records = dataOf(view) ?? NONE;
  const steps = useMemo(
    () => funnelSteps(filters.board === 'all' ? records : records.filter((r) => r.platform === filters.board)),
    [records, filters.board],
  );
  const option = useMemo(() => funnelOption(colours, steps), [colours, steps]);
  return (
    <ChartFrame
      title={title}
      fullscreen={fullscreen}
      read={q}
      empty={steps[0].count === 0}
      emptyText="No outcomes tracked yet — mark replies on the Pipeline board as you hear back."
      option={option}
    />
  );
}

function JobStatsChart({ filters, enabled, colours, title, fullscreen }: ChartProps) {
  const q = useOverview(filters);
  const stats = useJobStats({ enabled });
  const bars = useMemo(() => (q.data && stats.data ? jobStatsBars(q.data.totals, stats.data.inProgress) : []), [q.data, stats.data]);
  const option = useMemo(
    () => barOption(colours, bars, { name: 'Count', color: [colours.applied, colours.failed, colours.skipped, colours.total] }),
    [colours, bars],
  );
  return (
    <ChartFrame
      title={title}
      fullscreen={fullscreen}
      read={viewOfAll({ overview: q, stats })}
      empty={bars.every((b) => b.value === 0)}
      option={option}
    />
  );
}

function PlatformRateChart({ filters, colours, title, fullscreen }: ChartProps) {
  const q = useOverview(filters);
  const bars = useMemo(
    () => chosenBoards(boardTotals(q.data?.platforms), filters.board).map((b) => ({ label: boardDisplayName(b.platform), value: boardRate(b) })),
    [q.data, filters.board],
  );
  const option = useMemo(() => barOption(colours, bars, { name: 'Success Rate %', color: colours.applied, percent: true }), [colours, bars]);
  return <ChartFrame title={title} fullscreen={fullscreen} read={q} empty={bars.length === 0} option={option} />;
}

function CountsChart({
  q,
  field,
  countField,
  limit,
  series,
  color,
  margin,
  emptyText,
  title,
  fullscreen,
  colours,
}: {
  q: Read<Record<string, unknown>>;
  field: [string, string];
  countField: string;
  limit?: number;
  series: string;
  color: string;
  margin: number;
  emptyText?: string;
  title: string;
  fullscreen: boolean;
  colours: ChartColours;
}) {
  const bars = useMemo(() => namedCounts(q.data?.[field[0]], field[1], countField, limit), [q.data, field, countField, limit]);
  const option = useMemo(() => horizontalBarOption(colours, bars, { name: series, color, margin }), [colours, bars, series, color, margin]);
  return (
    <ChartFrame
      title={title}
      fullscreen={fullscreen}
      read={q}
      empty={bars.length === 0}
      emptyText={emptyText}
      option={option}
      height={horizontalHeight(bars.length)}
    />
  );
}

const TITLE_FIELDS: [string, string] = ['job_titles', 'title'];
const COMPANY_FIELDS: [string, string] = ['companies', 'company'];
const LOCATION_FIELDS: [string, string] = ['locations', 'location'];

function JobTitlesChart(p: ChartProps) {
  const q = useJobTitles(p.enabled);
  return (
    <CountsChart {...p} q={q} field={TITLE_FIELDS} countField="total" limit={5} series="Count" color={p.colours.applied} margin={LABEL_MARGINS.job_titles} />
  );
}

function CompaniesChart(p: ChartProps) {
  const q = useSeries('/api/jobs/analytics/companies', p.filters, p.enabled);
  return (
    <CountsChart
      {...p}
      q={q}
      field={COMPANY_FIELDS}
      countField="total"
      limit={10}
      series="Applications"
      color={p.colours.total}
      margin={LABEL_MARGINS.companies}
      emptyText="No company data available"
    />
  );
}

function LocationsChart(p: ChartProps) {
  const q = useSeries('/api/analytics/locations', p.filters, p.enabled);
  return (
    <CountsChart
      {...p}
      q={q}
      field={LOCATION_FIELDS}
      countField="total"
      series="Applications"
      color={p.colours.applied}
      margin={LABEL_MARGINS.locations}
      emptyText="No location data available"
    />
  );
}

function HourlyChart({ filters, enabled, colours, title, fullscreen }: ChartProps) {
  const q = useSeries('/api/jobs/analytics/hourly', filters, enabled);
  const bars = useMemo(() => hourlyBuckets(q.data?.hourly), [q.data]);
  const option = useMemo(() => barOption(colours, bars, { name: 'Applications', color: colours.applied, labelInterval: 2 }), [colours, bars]);
  return <ChartFrame title={title} fullscreen={fullscreen} read={q} empty={false} option={option} />;
}

function SessionsChart({ filters, enabled, colours, title, fullscreen }: ChartProps) {
  const q = useSeries('/api/analytics/sessions', filters, enabled);
  const groups = useMemo(() => sessionsByBoard(q.data?.sessions), [q.data]);
  const option = useMemo(
    () =>
      groupedBarOption(
        colours,
        groups.map((g) => (g.board === 'Unknown' ? g.board : boardDisplayName(g.board))),
        [
          { name: 'Applied', color: colours.applied, values: groups.map((g) => g.applied) },
          { name: 'Sessions', color: colours.total, values: groups.map((g) => g.sessions) },
        ],
      ),
    [colours, groups],
  );
  return (
    <ChartFrame
      title={title}
      fullscreen={fullscreen}
      read={q}
      empty={groups.length === 0}
      emptyText="No session data for this period"
      option={option}
    />
  );
}

function HeatmapChart({ filters, enabled, colours, title, fullscreen }: ChartProps) {
  const q = useSeries('/api/jobs/analytics/heatmap', filters, enabled, 60);
  const days = useMemo(() => heatDays(q.data?.heatmap), [q.data]);
  const option = useMemo(() => heatmapOption(colours, days), [colours, days]);
  return (
    <ChartFrame
      title={title}
      fullscreen={fullscreen}
      read={q}
      empty={days.length === 0}
      emptyText="Quiet here. The bot hasn't arrived."
      option={option}
    />
  );
}

const CHARTS: Record<ChartId, (p: ChartProps) => ReactNode> = {
  trend: TrendChart,
  platform_perf: PlatformPerfChart,
  reasons: ReasonsChart,
  success_rate: SuccessRateChart,
  outcome_funnel: OutcomeFunnelChart,
  job_stats: JobStatsChart,
  platform_rate: PlatformRateChart,
  job_titles: JobTitlesChart,
  companies: CompaniesChart,
  hourly: HourlyChart,
  sessions: SessionsChart,
  locations: LocationsChart,
  heatmap: HeatmapChart,
};

export function Chart({ id, ...props }: ChartProps & { id: ChartId }) {
  const Draw = CHARTS[id];
  return <Draw {...props} />;
}
