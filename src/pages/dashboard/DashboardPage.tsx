import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Link, useNavigate, useSearchParams } from 'react-router-dom';
import {
  dataOf,
  hasData,
  KeptFacts,
  keptOn,
  KeptTag,
  Loading,
  mapView,
  QueryFailed,
  readFailed,
  ReadInline,
  viewOf,
  viewOfAll,
  type ReadView,
} from '../../shared/components/ReadState';
import { unreadReason } from '../../shared/query/facts';
import {
  acknowledgeRisk,
  authPath,
  configPath,
  confirmStop,
  deriveCard,
  firstBlockingPath,
  limitsOf,
  logsPath,
  missingLabels,
  useBoardList,
  useLimitsBySlug,
  usePendingRuns,
  useRunBoardAction,
  type BoardRecord,
  type RunAction,
} from '../../shared/domain/boards';
import { CompactFunnel } from './CompactFunnel';
import { useDailySeries } from '../../shared/domain/dailySeries';
import { useApplications, useJobStats, type ApplicationRecord, type JobStats } from '../../shared/domain/jobs';
import { funnelSteps } from '../../shared/domain/pipeline';
import { useProfileRecord } from '../../shared/domain/profile';
import { boardKept, boardUnread, countsWaiting, readinessFacts, useReadiness } from '../../shared/domain/readiness';
import { readStorage, writeStorage } from '../../shared/stores/storage';
import { addToast } from '../../shared/toasts/store';
import { BoardCard } from './BoardCard';
import { cardActions, type CardActionKind } from './cardActions';
import { countOf } from '../../shared/domain/countText';
import { Hero } from './Hero';
import { LatestActivity } from './LatestActivity';
import {
  boardCounts,
  chartSummary,
  dateKicker,
  engineText,
  fourteenDays,
  greeting,
  greetingName,
  latestActivity,
  platformsMeta,
  riskLevel,
  setupStepsDone,
  showSetupCard,
  subLine,
  tiles as buildTiles,
  todayCount,
  type Tone,
} from './logic';
import { allAtOnce, boardAction, startAll, type FlowDeps } from './runFlows';
import { scrollIntoViewWhenDrawn } from '../../shared/components/scrollWhenDrawn';
import { SetupCard } from './SetupCard';
import { DashboardBanners, DashboardPanels } from './slots';
import './dashboard.css';

export const SETUP_DISMISSED_KEY = 'corvane-getting-started-dismissed';
const MINUTE = 60_000;
const NO_STATS: JobStats = { total: 0, completed: 0, inProgress: 0, failed: 0 };
const NONE: never[] = [];
const LOADING: ReadView<never> = { state: 'loading' };
const READ: ReadView<null> = { state: 'ready', data: null };
const NO_JOBS: ReadView<readonly ApplicationRecord[]> = { state: 'ready', data: [] };

/** The current time, refreshed every half minute for relative times and the greeting. */
function useNow(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const t = setInterval(() => setNow(new Date()), 30_000);
    return () => clearInterval(t);
  }, []);
  return now;
}

interface TileProps {
  label: string;
  value: ReactNode;
  caption: ReactNode;
  tone?: Tone;
  /** Drawn in the running colours. */
  active?: boolean;
  title?: string;
  onClick?: () => void;
  testId?: string;
}

function Tile({ label, value, caption, tone, active, title, onClick, testId }: TileProps) {
  const body = (
    <>
      <span className="tile-label">{label}</span>
      <span className={`tile-value${tone ? ` tile-value--${tone}` : ''}`} data-testid={testId}>
        {value}
      </span>
      <span className="tile-caption">{caption}</span>
    </>
  );
  const className = `tile${active ? ' tile--active' : ''}`;
  return onClick ? (
    <button type="button" className={`${className} tile-button`} title={title} onClick={onClick}>
      {body}
    </button>
  ) : (
    <div className={className} title={title}>
      {body}
    </div>
  );
}

export default function DashboardPage() {
  const navigate = useNavigate();
  const now = useNow();
  const boardList = useBoardList();
  const boardsView = viewOf(boardList);
  // Cards, counts and Start all wait for the list through `boardsView`; until then there are no boards.
  const boards = dataOf(boardsView) ?? NONE;
  const { readiness, report, reads } = useReadiness();
  const statsRead = useJobStats({ refetchInterval: MINUTE });
  const statsView = viewOf(statsRead);
  // The figures say when they are loading or failed (below); these values are drawn only once read.
  const stats = dataOf(statsView) ?? NO_STATS;
  const dailyRead = useDailySeries({ days: 14, platform: null }, { refetchInterval: MINUTE });
  const dailyView = viewOf(dailyRead);
  const daily = dataOf(dailyView) ?? NONE;
  // Figures drawn from a read that failed would read as zeros.
  const figuresFailed = [statsRead, dailyRead].some(readFailed);
  const figuresLoading = !figuresFailed && (statsRead.data === undefined || dailyRead.data === undefined);
  const jobsRead = useApplications({ enabled: stats.total > 0 });
  // The latest applications: none to read once the totals say nothing was ever queued. They stand
  // on the totals too: kept totals mark them.
  const jobsOwn: ReadView<readonly ApplicationRecord[]> = statsRead.data?.total === 0 ? NO_JOBS : viewOf(jobsRead);
  const jobsView = mapView(viewOfAll({ stats: statsView, jobs: jobsOwn }), (d) => d.jobs);
  const jobs = dataOf(jobsView);
  const profileRead = useProfileRecord();
  const limitsBySlug = useLimitsBySlug();
  const run = useRunBoardAction();
  // What the page's counts and texts stand on beyond the board list.
  const readinessView = viewOfAll(reads);
  const countsView = viewOfAll({ boards: boardsView, readiness: readinessView });
  // The platforms' counts wait only while a read not answered could change what a board adds to them.
  const metaWaiting = countsWaiting(boards, { readiness, reads, limits: limitsBySlug }, (b, r) => platformsMeta(boardCounts([b], r)));
  const metaView = viewOfAll({ boards: boardsView, counts: metaWaiting?.view ?? READ });
  const startFacts = [
    { what: 'the platforms', read: boardList },
    ...readinessFacts(reads),
    ...boards
      .filter((b) => !b.dailyLimitReached)
      .map(({ slug, name }) => ({ what: `the ${name} daily cap`, read: limitsBySlug.get(slug) ?? LOADING })),
  ];
  const unreadToStart = unreadReason(startFacts);
  // Facts kept after a failed re-read: the starts go ahead (the backend checks each), saying they may be out of date.
  const keptToStart = keptOn(startFacts);

  const [starting, setStarting] = useState<string | null>(null);
  const [inFlight, setInFlight] = useState(0);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [emphasis, setEmphasis] = useState<string | null>(null);
  const [dismissed, setDismissed] = useState(() => readStorage(SETUP_DISMISSED_KEY) === 'true');

  // Opened to configure one board: expand and emphasise its card, drop the value, and bring
  // the card into view once the boards are drawn.
  const [params, setParams] = useSearchParams();
  const configure = params.get('configure');
  useEffect(() => {
    if (!configure) return;
    setEmphasis(configure);
    setExpanded((s) => new Set(s).add(configure));
    const next = new URLSearchParams(params);
    next.delete('configure');
    setParams(next, { replace: true });
  }, [configure, params, setParams]);
  useEffect(() => {
    if (emphasis) return scrollIntoViewWhenDrawn(() => document.getElementById(`board-card-${emphasis}`), { block: 'center' });
  }, [emphasis]);

  const views = useMemo(
    () =>
      new Map(
        boards.map((b) => [
          b.slug,
          deriveCard(b, { readiness, limits: limitsOf(limitsBySlug.get(b.slug)), emphasis: emphasis === b.slug }),
        ]),
      ),
    [boards, readiness, limitsBySlug, emphasis],
  );
  // A card whose state or cap stands on a fact not read yet says so, and does not start; one
  // whose facts were kept after a failed re-read says it may be out of date.
  const unreadCards = useMemo(
    () => new Map(boards.map((b) => [b.slug, boardUnread(b, reads, limitsBySlug.get(b.slug))])),
    [boards, reads, limitsBySlug],
  );
  const keptCards = useMemo(
    () => new Map(boards.map((b) => [b.slug, boardKept(b, boardsView, reads, limitsBySlug.get(b.slug))])),
    [boards, boardsView, reads, limitsBySlug],
  );
  const counts = useMemo(() => boardCounts(boards, readiness), [boards, readiness]);
  const today = todayCount(daily, boards, now);
  const dayKey = now.toDateString();
  // The bars change with the day, not with every tick of the clock.
  const bars = useMemo(() => fourteenDays(daily, today, now), [daily, today, dayKey]);
  const { yesterday } = chartSummary(bars);
  const firstRunning = boards.find((b) => b.status === 'active')?.name ?? null;
  const tiles = buildTiles(counts, stats, today, yesterday, firstRunning);
  const engine = engineText(counts);

  // Derived from the whole jobs list: only when the list itself changes.
  const rows = useMemo(() => latestActivity(jobs ?? NONE), [jobs]);
  // The pipeline strip waits for the render after the rows: two passes over the list never share one task.
  const laterJobs = useDeferredValue(jobs);
  const funnel = useMemo(() => {
    const steps = funnelSteps(laterJobs ?? NONE);
    // The first step counts every completed application.
    return steps[0].count > 0 ? { completed: steps[0].count, steps } : null;
  }, [laterJobs]);

  const stepsDone = setupStepsDone(report ?? null, boards, stats.total, readiness.sessionExpired);
  // The set-up card counts steps from the report, the boards, the sessions and the totals: it waits for all.
  const setupFacts = viewOfAll({ boards: boardsView, readiness: readinessView, stats: viewOf(statsRead) });
  const setupShown = hasData(setupFacts) && showSetupCard(report, stepsDone, readiness.profileBlocked, dismissed);

  // Handlers read the latest values through a ref so the memoised cards keep stable props.
  const latest = useRef({ boards, readiness, views });
  latest.current = { boards, readiness, views };
  const deps = useCallback(
    (): FlowDeps => ({
      readiness: latest.current.readiness,
      run: async (slug: string, action: RunAction) => {
        setInFlight((n) => n + 1);
        try {
          await run(slug, action);
        } finally {
          setInFlight((n) => n - 1);
        }
      },
      acknowledge: (slug, name) => acknowledgeRisk(slug, name),
      confirmStop,
      toast: addToast,
      navigate,
      setStarting,
    }),
    [run, navigate],
  );

  const onAction = useCallback(
    (board: BoardRecord, kind: CardActionKind) => {
      const { readiness: r } = latest.current;
      switch (kind) {
        case 'start':
        case 'try-again':
          return void boardAction(board, 'start', deps());
        case 'pause':
        case 'resume':
          return void boardAction(board, kind, deps());
        case 'stop':
        case 'force-stop':
          return void boardAction(board, 'stop', deps());
        case 'raise-cap':
        case 'add-job-title':
        case 'configure':
          return navigate(configPath(board.slug));
        case 'finish-setup':
          return navigate(firstBlockingPath(r));
        case 'sign-in':
          return navigate(authPath(board.slug));
        case 'logs':
          return navigate(logsPath(board.slug));
      }
    },
    [deps, navigate],
  );
  const onToggle = useCallback(
    (slug: string) =>
      setExpanded((s) => {
        const next = new Set(s);
        if (!next.delete(slug)) next.add(slug);
        return next;
      }),
    [],
  );
  const onOpen = useCallback((slug: string) => navigate(configPath(slug)), [navigate]);

  const capReached = (slug: string) => views.get(slug)?.capReached ?? false;
  // A call sent before the page was left is still shown as pending on return.
  const pending = usePendingRuns();
  const busy = inFlight > 0 || Object.keys(pending).length > 0;
  const isStarting = (slug: string) => starting === slug || pending[slug] === 'start' || pending[slug] === 'resume';
  const allButton = (action: 'pause' | 'resume', label: string) => (
    <button
      type="button"
      className="button"
      disabled={busy}
      onClick={() => void allAtOnce(latest.current.boards, action, deps())}
    >
      {label}
    </button>
  );

  return (
    <div className="page dashboard">
      <DashboardBanners running={counts.running} />

      <div className="masthead">
        <span className="masthead-date">{dateKicker(now)}</span>
        <div className="masthead-right">
          <button
            type="button"
            className="risk-pill"
            title="Apps per day, platform mix, account age, time-of-day — tap for the full risk check"
            onClick={() => navigate('/risk')}
          >
            Risk ·{' '}
            <ReadInline quiet read={viewOfAll({ boards: boardsView, daily: viewOf(dailyRead) })} what="today's applications">
              {() => <span>{riskLevel(today, counts.running)}</span>}
            </ReadInline>
          </button>
          <span className={`engine engine--${engine.state}`} data-testid="engine-state">
            <span className="engine-dot" aria-hidden="true" />
            <ReadInline quiet read={boardsView} what="the platforms">
              {() => <span>{engine.text}</span>}
            </ReadInline>
          </span>
        </div>
      </div>

      {engine.state === 'paused' && (
        <div className="paused-ribbon" role="status">
          <span>Everything is paused — nothing will apply until you resume.</span>
          {allButton('resume', 'Resume all')}
        </div>
      )}

      <div className="greeting-row">
        <div>
          <h1 className="greeting">
            {greeting(now)}
            <ReadInline read={profileRead} what="your name">
              {(p) => <span>{`, ${greetingName(p)}.`}</span>}
            </ReadInline>
          </h1>
          <p className="greeting-sub">
            <ReadInline quiet read={viewOfAll({ counts: countsView, daily: viewOf(dailyRead) })} what="your platforms and today's applications">
              {() => subLine(counts, today, readiness.profileBlocked)}
            </ReadInline>
          </p>
        </div>
        <div className="greeting-actions">
          {counts.running > 0 && allButton('pause', 'Pause all')}
          <button
            type="button"
            className="button button-primary"
            data-tour="dashboard-start-all"
            disabled={unreadToStart !== null || readiness.profileBlocked || busy}
            title={
              unreadToStart ??
              (readiness.profileBlocked ? `Finish your profile first — missing: ${missingLabels(readiness)}` : keptToStart?.reason)
            }
            onClick={() => void startAll(latest.current.boards, capReached, deps())}
          >
            Start all
          </button>
        </div>
      </div>

      {/* Its failure, or the mark of a report kept after a failed re-read. */}
      <QueryFailed what="your profile status" query={reads.completeness} />

      {setupShown && (
        <SetupCard
          blocked={readiness.profileBlocked}
          done={stepsDone}
          sections={readiness.blockingSections}
          kept={keptOn([{ what: 'the platforms', read: boardsView }, ...readinessFacts(reads), { what: 'your application totals', read: statsRead }])}
          onDismiss={() => {
            writeStorage(SETUP_DISMISSED_KEY, 'true');
            setDismissed(true);
          }}
        />
      )}

      <DashboardPanels />

      {figuresFailed ? (
        <>
          <QueryFailed what="your application totals" query={statsRead} />
          <QueryFailed what="your applications by day" query={dailyRead} />
        </>
      ) : figuresLoading ? (
        <Loading what="your application figures" />
      ) : (
        <>
          <KeptFacts
            facts={[
              { what: 'your application totals', read: statsRead },
              { what: 'your applications by day', read: dailyRead },
            ]}
          />
          <Hero
            completed={stats.completed}
            bars={bars}
            today={
              <ReadInline quiet read={boardsView} what="today's applications">
                {() => <span>{today}</span>}
              </ReadInline>
            }
          />
          <div className="tiles">
            <Tile
              label="Running now"
              value={
                <ReadInline quiet read={boardsView} what="the platforms">
                  {() => tiles.running.value}
                </ReadInline>
              }
              caption={
                <ReadInline quiet untagged read={boardsView} what="the platforms">
                  {() => tiles.running.caption}
                </ReadInline>
              }
              active={counts.running > 0}
            />
            <Tile label="In queue" {...tiles.queue} onClick={() => navigate('/jobs')} />
            <Tile
              label="Applied today"
              value={
                <ReadInline quiet read={boardsView} what="today's applications">
                  {() => tiles.appliedToday.value}
                </ReadInline>
              }
              caption={
                <ReadInline quiet untagged read={boardsView} what="today's applications">
                  {() => tiles.appliedToday.caption}
                </ReadInline>
              }
              testId="applied-today"
            />
            <Tile label="Success rate" {...tiles.success} />
          </div>
        </>
      )}

      {stats.completed > 0 && !hasData(jobsView) && (
        <section className="dash-section pipeline-strip" aria-labelledby="pipeline-title">
          <header className="dash-section-head">
            <h2 id="pipeline-title" className="dash-section-title">
              Pipeline
            </h2>
            <ReadInline read={jobsView} what="the pipeline">
              {() => null}
            </ReadInline>
          </header>
        </section>
      )}

      {funnel && (
        <section className="dash-section pipeline-strip" aria-labelledby="pipeline-title">
          <header className="dash-section-head">
            <h2 id="pipeline-title" className="dash-section-title">
              Pipeline
            </h2>
            <span className="dash-section-meta">
              {countOf(funnel.completed, 'application')} in play
              {jobsView.state === 'kept' && <KeptTag what="the pipeline" view={jobsView} />}
            </span>
            <Link className="dash-section-link" to="/pipeline">
              Open board
            </Link>
          </header>
          <CompactFunnel steps={funnel.steps} onClick={() => navigate('/pipeline')} />
        </section>
      )}

      <section className="dash-section" aria-labelledby="platforms-title" data-tour="dashboard-platforms">
        <header className="dash-section-head">
          <h2 id="platforms-title" className="dash-section-title">
            Platforms
          </h2>
          <span className="dash-section-meta" data-testid="platforms-meta">
            <ReadInline quiet read={metaView} what={metaWaiting?.what ?? 'the platforms'}>
              {() => platformsMeta(counts)}
            </ReadInline>
          </span>
          <Link className="dash-section-link" to="/rules">
            Filter rules
          </Link>
        </header>
        {readFailed(boardList) ? (
          <QueryFailed what="the platforms" query={boardList} />
        ) : !boardList.data ? (
          <Loading what="the platforms" />
        ) : boards.length === 0 ? (
          <p className="empty-state">No platforms yet — they'll appear here once the engine wakes up.</p>
        ) : (
          <>
            {/* The cards as last read: one mark with "Try again" over them, each card's status tagged. */}
            <KeptFacts facts={startFacts} />
            <ul className="board-cards">
              {boards.map((b) => {
                const view = views.get(b.slug)!;
                return (
                  <BoardCard
                    key={b.slug}
                    board={b}
                    view={view}
                    unread={unreadCards.get(b.slug) ?? null}
                    kept={keptCards.get(b.slug) ?? null}
                    actions={cardActions(view, {
                      name: b.name,
                      starting: isStarting(b.slug),
                      jobTitlesMissing: readiness.jobTitlesMissing.has(b.slug),
                      profileBlocked: readiness.profileBlocked,
                    })}
                    expanded={expanded.has(b.slug)}
                    busy={busy}
                    onAction={onAction}
                    onToggle={onToggle}
                    onOpen={onOpen}
                  />
                );
              })}
            </ul>
          </>
        )}
      </section>

      <LatestActivity jobs={jobsView} rows={rows} today={today} now={now} />
    </div>
  );
}
