import { useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { BoardMark, TierBadge } from '../../shared/components/BoardMark';
import {
  asView,
  dataOf,
  hasData,
  KeptFacts,
  KeptTag,
  LoadFailed,
  Loading,
  QueryFailed,
  readFailed,
  ReadInline,
  readMark,
  viewOf,
  viewOfAll,
  type ReadView,
  type Waiting,
} from '../../shared/components/ReadState';
import {
  acknowledgeRisk,
  authPath,
  confirmStop,
  configPath,
  firstBlockingPath,
  isSignedIn,
  logsPath,
  limitsOf,
  useBoardList,
  useLimitsBySlug,
  usePendingRuns,
  useRunBoardAction,
  type RunAction,
  type BoardRecord,
} from '../../shared/domain/boards';
import { backgroundTabPath } from '../../shared/domain/profile';
import { countsWaiting, readinessFacts, useReadiness } from '../../shared/domain/readiness';
import { formatDateTime, useHour12 } from '../../shared/stores/clock';
import { addToast } from '../../shared/toasts/store';
import { runRowAction } from './rowActions';
import {
  boardCards,
  boardRow,
  groupByStage,
  STAGE_TEXT,
  summaryCounts,
  summaryLine,
  type BoardCard,
  type RowAction,
} from './stages';
import './platforms.css';
import { EmptyState } from '../../shared/components/EmptyState';

const ACTION_LABEL: Record<RowAction, string> = {
  'sign-in': 'Sign in',
  'finish-profile': 'Finish profile',
  start: 'Start',
  'try-again': 'Try again',
  'raise-cap': 'Raise cap',
  pause: 'Pause',
  resume: 'Resume',
  stop: 'Stop',
  'force-stop': 'Force stop',
};

const ACTION_TITLE: Partial<Record<RowAction, string>> = {
  'finish-profile': 'Finish your profile before connecting platforms',
  'raise-cap': 'Raise the daily cap',
};

/** Actions chosen from the board's state and cap: they wait while a fact of either is unread. */
const JUDGED = new Set<RowAction>(['sign-in', 'finish-profile', 'start', 'try-again', 'raise-cap']);

const PENDING_LABEL: Record<RunAction, string> = {
  start: 'Starting…',
  resume: 'Resuming…',
  pause: 'Pausing…',
  stop: 'Stopping…',
};

const NO_BOARDS: never[] = [];
const READ: ReadView<null> = { state: 'ready', data: null };
const LOADING: ReadView<never> = { state: 'loading' };

/** What the boards standing apart wait on: loading, or each read that failed with its reason and "Try again". */
function UnsortedState({ waiting }: { waiting: Waiting }) {
  if (waiting.view.state !== 'failed') return <Loading what={waiting.what}>{waiting.reason}</Loading>;
  return (
    <>
      {waiting.facts.map(({ what, read }) => {
        const view = asView(read);
        return view.state === 'failed' ? <LoadFailed key={what} what={what} error={view.error} onRetry={view.retry} /> : null;
      })}
    </>
  );
}

export default function PlatformsPage() {
  const navigate = useNavigate();
  const hour12 = useHour12();
  const boards = useBoardList();
  const { readiness, report, reads } = useReadiness();
  const limits = useLimitsBySlug();
  const run = useRunBoardAction();
  const [busy, setBusy] = useState(0);
  // Calls sent from any page, this one included, until the backend answers.
  const pending = usePendingRuns();
  const waiting = busy > 0 || Object.keys(pending).length > 0;

  const profileNotReady = report != null && !report.ready;
  const boardsView = viewOf(boards);
  // No rows from a board list not read: the table below shows its loading or failure instead.
  const list = dataOf(boardsView) ?? NO_BOARDS;
  // Today's count and the cap come from the dashboard's card of each board: both pages say the same.
  // A board whose stage stands on a read not answered yet stands apart, and the groups it could join
  // count with "…"; its actions wait on all its state and cap stand on.
  const facts = { list: boardsView, readiness, reads, limits };
  const cards = boardCards(list, facts);
  const { groups, apart, waiting: apartWaiting } = groupByStage(cards);
  const summaryWaiting = countsWaiting(list, facts, summaryCounts);
  const summaryView = viewOfAll({ boards: boardsView, counts: summaryWaiting?.view ?? READ });
  // What the groups, their counts and the rows' states stand on.
  const keptFacts = [
    { what: 'the platforms', read: boardsView },
    ...readinessFacts(reads),
    ...list.map((b) => ({ what: `the ${b.name} daily cap`, read: limits.get(b.slug) ?? LOADING })),
  ];
  const hasRiskyTier = list.some((b) => b.tier === 'best-effort' || b.tier === 'experimental');

  // Connecting a board waits for the profile: say what is missing and open its tab.
  const finishProfileFirst = () => {
    const labels = readiness.blockingSections.map((s) => s.label).join(', ');
    addToast(
      'info',
      labels
        ? `Finish your profile before connecting platforms — still needed: ${labels}.`
        : 'Finish your profile before connecting platforms.',
    );
    navigate(firstBlockingPath(readiness));
  };

  const act = async (action: RowAction, board: BoardRecord) => {
    if (action === 'sign-in') return navigate(authPath(board.slug));
    if (action === 'finish-profile') return finishProfileFirst();
    if (action === 'raise-cap') return navigate(configPath(board.slug));
    setBusy((n) => n + 1);
    try {
      await runRowAction(action, board, {
        readiness,
        run,
        acknowledge: acknowledgeRisk,
        confirmStop,
        toast: addToast,
        navigate,
      });
    } finally {
      setBusy((n) => n - 1);
    }
  };

  /** A board's row: in its stage group, or standing apart while its stage is unread. */
  const rowOf = ({ board, card, stage, unread, kept }: BoardCard) => {
    const row = boardRow(board, card, !profileNotReady);
    const capRead = limits.get(board.slug);
    const judged = (action: RowAction) => unread !== null && JUDGED.has(action);
    return (
      <li key={board.slug} className="platform-row" data-testid={`platform-row-${board.slug}`}>
        <BoardMark slug={board.slug} />
        <div className="platform-row-main">
          <div className="platform-row-name">
            <span className="platform-row-title">{board.name}</span>
            <TierBadge tier={board.tier} />
          </div>
          <div className="platform-row-meta">
            {pending[board.slug] || stage.state === 'known' ? (
              <>
                <span className={`state-label state-label--${row.stage}`}>
                  {pending[board.slug] ? PENDING_LABEL[pending[board.slug]] : row.label}
                </span>
                {/* Its group is known, but what its actions stand on is not read yet. */}
                {unread && !pending[board.slug] && (
                  <>
                    {' '}
                    <ReadInline read={unread.view} what={unread.what}>
                      {() => null}
                    </ReadInline>
                  </>
                )}
                {/* Its state as last read: it may be out of date. */}
                {!unread && kept && !pending[board.slug] && <KeptTag quiet status what={kept.what} view={kept.view} />}
              </>
            ) : (
              // The group's own block says why, and offers to read again.
              <span className="state-label">
                <ReadInline quiet read={stage.view} what={stage.what}>
                  {() => null}
                </ReadInline>
              </span>
            )}
            {stage.state === 'unread'
              ? limitsOf(capRead) && card.count > 0 && <span> {card.count} applied today</span>
              : capRead && (
                  <>
                    {' '}
                    <ReadInline read={capRead} what={`${board.name}'s daily cap`}>
                      {() => card.count > 0 && <span>{card.count} applied today</span>}
                    </ReadInline>
                  </>
                )}
            {board.lastRun && formatDateTime(board.lastRun, hour12) && (
              <span> · Last run {formatDateTime(board.lastRun, hour12)}</span>
            )}
          </div>
          <div className="platform-row-links">
            <button
              type="button"
              className="link-button"
              {...(unread ? readMark(unread.view) : {})}
              onClick={() => (profileNotReady ? finishProfileFirst() : navigate(authPath(board.slug)))}
            >
              {isSignedIn(board, readiness) ? 'Re-sign in' : 'Sign in'}
            </button>
            <Link to={configPath(board.slug)}>Configure</Link>
            <Link to={logsPath(board.slug)}>Logs</Link>
          </div>
        </div>
        <div className="platform-row-actions">
          {row.actions.map((action) => (
            <button
              key={action}
              type="button"
              className={`button${action === 'stop' || action === 'force-stop' ? '' : ' button-primary'}`}
              // An action chosen from a state or cap that is not read yet waits for it.
              disabled={waiting || judged(action)}
              title={(judged(action) ? unread?.reason : JUDGED.has(action) ? kept?.reason : undefined) ?? ACTION_TITLE[action]}
              aria-label={`${ACTION_LABEL[action]} ${board.name}`}
              {...(unread && judged(action) ? readMark(unread.view) : {})}
              onClick={() => void act(action, board)}
            >
              {ACTION_LABEL[action]}
            </button>
          ))}
        </div>
      </li>
    );
  };

  return (
    <div className="page platforms-page">
      <button type="button" className="button button-ghost page-back" onClick={() => navigate('/')}>
        ← Back to dashboard
      </button>
      <h1 className="page-title">Platforms</h1>
      <p className="page-subtitle">Sign in, configure, and run each job site from one place.</p>

      {hasData(boardsView) && list.length > 0 && (
        <p className="platforms-summary">
          <ReadInline quiet read={summaryView} what="the summary of your platforms">
            {() => summaryLine(list, readiness)}
          </ReadInline>
          {hasRiskyTier && (
            <span className="platforms-note"> Best-effort platforms may break; check the health banner on app open.</span>
          )}
        </p>
      )}

      {profileNotReady && (
        <section className="notice notice-amber" aria-labelledby="profile-banner-title">
          <h2 id="profile-banner-title" className="notice-title">
            Finish your profile to connect platforms
          </h2>
          {readiness.blockingSections.length > 0 ? (
            <>
              <p>Jump straight to what still needs filling in:</p>
              <div className="notice-actions">
                {readiness.blockingSections.map((s) => (
                  <Link key={s.key} className="button" to={backgroundTabPath(s.tab)}>
                    {s.label}
                  </Link>
                ))}
              </div>
            </>
          ) : (
            <>
              <p>A few required details are missing before you can apply.</p>
              <div className="notice-actions">
                <Link className="button" to="/background">
                  Complete profile
                </Link>
              </div>
            </>
          )}
        </section>
      )}

      {readFailed(boards) ? (
        <QueryFailed what="the platforms" query={boards} />
      ) : boards.isPending ? (
        <div className="platforms-placeholder" role="status" aria-label="Loading platforms" data-read-state="loading">
          {[0, 1, 2, 3].map((i) => (
            <div key={i} className="placeholder-block" />
          ))}
        </div>
      ) : list.length === 0 ? (
        <EmptyState
          kind="block"
          title="No platforms yet."
          text="Job sites will appear here in a moment. If this keeps happening, close and reopen Corvane."
        />
      ) : (
        <>
          {/* The groups as last read: one mark with "Try again" over them, each row's state tagged. */}
          <KeptFacts facts={keptFacts} />
          {apart.length > 0 && apartWaiting && (
            <section className="platform-group" aria-labelledby="stage-unsorted">
              <header className="platform-group-head" {...readMark(apartWaiting.view)}>
                <h2 id="stage-unsorted" className="platform-group-title">
                  {apartWaiting.view.state === 'failed' ? 'Status unknown' : 'Checking status'}{' '}
                  <span className="platform-group-count">{apart.length}</span>
                </h2>
              </header>
              <UnsortedState waiting={apartWaiting} />
              <ul className="platform-rows">{apart.map(rowOf)}</ul>
            </section>
          )}
          {groups.map(({ group: stage, rows, waiting: countWaiting }) => (
            <section key={stage} className="platform-group" aria-labelledby={`stage-${stage}`}>
              <header className="platform-group-head">
                <h2 id={`stage-${stage}`} className="platform-group-title">
                  {STAGE_TEXT[stage].heading}{' '}
                  <span className="platform-group-count">
                    {countWaiting ? (
                      <ReadInline quiet read={countWaiting.view} what={countWaiting.what}>
                        {() => null}
                      </ReadInline>
                    ) : (
                      rows.length
                    )}
                  </span>
                </h2>
                <p className="platform-group-hint">{STAGE_TEXT[stage].hint}</p>
              </header>
              <ul className="platform-rows">{rows.map(rowOf)}</ul>
            </section>
          ))}
        </>
      )}
    </div>
  );
}
