import { useEffect, useMemo, useState } from 'react';
import { BOARD_TABLE } from '../../../shared/domain/boards';
import { EmptyState } from '../../../shared/components/EmptyState';
import { QueryFailed, readFailed } from '../../../shared/components/ReadState';
import { readStorage, writeStorage } from '../../../shared/stores/storage';
import { useThemeStore } from '../../../shared/stores/theme';
import { addToast } from '../../../shared/toasts/store';
import { Menu } from '../Menu';
import { ChartBoard } from './ChartBoard';
import { chartsToAdd, chartTitle, CHARTS_KEY, parseStoredCharts, type ChartId } from './chartList';
import { readChartColours } from './chartOptions';
import { useOverview, useTrend } from './queries';
import { DEFAULT_RANGE, RANGES, rangeFor } from './ranges';
import { SummaryCards } from './SummaryCards';
import { activitySummary, GOAL_KEY, hasActivity, storedGoal, weeklyActual } from './summary';

const BOARD_ITEMS = [{ key: 'all', label: 'All Platforms' }, ...BOARD_TABLE.map((b) => ({ key: b.slug, label: b.name }))];

/** The chosen board's display name; a board the list does not hold shows its slug. */
const boardLabel = (board: string) => (board === 'all' ? 'All Platforms' : (BOARD_TABLE.find((b) => b.slug === board)?.name ?? board));
const RANGE_ITEMS = RANGES.map((r) => ({ key: r.key, label: r.label }));

/** The palette's chart colours, read again whenever the theme changes. */
function useChartColours() {
  const theme = useThemeStore((s) => s.theme);
  return useMemo(() => {
    const style = getComputedStyle(document.documentElement);
    return readChartColours((p) => style.getPropertyValue(p));
    // The theme is what changes the properties.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [theme]);
}

export default function AnalyticsTab() {
  const [rangeKey, setRangeKey] = useState<string>(DEFAULT_RANGE);
  const [board, setBoard] = useState('all');
  const [charts, setCharts] = useState<ChartId[]>(() => parseStoredCharts(readStorage(CHARTS_KEY)));
  const [goal, setGoal] = useState(() => storedGoal(readStorage(GOAL_KEY)));
  const colours = useChartColours();

  const range = rangeFor(rangeKey);
  const filters = useMemo(() => ({ range, board }), [range, board]);
  const overview = useOverview(filters);
  const summary = useMemo(() => (overview.data ? activitySummary(overview.data.totals, range) : null), [overview.data, range]);
  const settled = summary;
  // Without the totals the charts cannot be told to stay empty: each reads, and says so if it fails.
  const enabled = summary === null || hasActivity(summary);
  const trend = useTrend(filters, enabled);

  useEffect(() => {
    writeStorage(CHARTS_KEY, JSON.stringify(charts));
  }, [charts]);

  const add = (id: ChartId) => {
    setCharts((list) => (list.includes(id) ? list : [...list, id]));
    addToast('success', `"${chartTitle(id)}" chart added`);
  };
  const remove = (id: ChartId) => {
    setCharts((list) => list.filter((c) => c !== id));
    addToast('info', `"${chartTitle(id)}" chart removed`);
  };

  const weekActual = settled ? weeklyActual(range, trend.data, settled.dailyAverage) : 0;
  const noActivity = settled !== null && !hasActivity(settled);
  const foundNoneApplied = settled !== null && settled.totalApplications === 0 && settled.jobsScraped > 0;

  return (
    <div className="analytics-tab">
      <header className="activity-header">
        <div>
          <h1 className="activity-title">Analytics</h1>
          <p className="activity-subtitle">Job application metrics and trends</p>
        </div>
        <div className="activity-toolbar">
          <Menu
            label={boardLabel(board)}
            ariaLabel={`Platform: ${boardLabel(board)}`}
            items={BOARD_ITEMS}
            selected={board}
            onChoose={setBoard}
          />
          <Menu label={range.label} ariaLabel={`Date range: ${range.label}`} items={RANGE_ITEMS} selected={range.key} onChoose={setRangeKey} />
        </div>
      </header>

      {noActivity ? (
        <EmptyState title="No data yet." text="Charts fill in once the bot finds and applies to jobs. Start a platform from the Dashboard to begin." />
      ) : (
        <>
          {/* Its failure, or the mark of totals kept after a failed re-read. */}
          <QueryFailed what="your activity totals" query={overview} />
          {!readFailed(overview) && <SummaryCards summary={settled} weekActual={weekActual} goal={goal} onGoalChange={setGoal} />}
          {foundNoneApplied && (
            <div className="activity-callout" role="status">
              <strong>
                Finding jobs is working — {settled.jobsPending} job{settled.jobsPending === 1 ? '' : 's'} queued.
              </strong>
              <span>Application charts fill in once the bot starts applying to the queue. Company + job-title charts are already live.</span>
            </div>
          )}
          <div className="chart-board-bar">
            <Menu
              label="Add Chart"
              items={chartsToAdd(charts).map((id) => ({ key: id, label: chartTitle(id) }))}
              emptyText="All charts displayed"
              closeOnOutside={false}
              buttonClassName="button button-primary"
              onChoose={(id) => add(id as ChartId)}
            />
            {charts.length > 1 && <span className="chart-board-hint">Drag a chart to reorder</span>}
          </div>
          <ChartBoard charts={charts} onReorder={setCharts} onRemove={remove} filters={filters} enabled={enabled} colours={colours} />
        </>
      )}
    </div>
  );
}
