// The quick-start checklist: four steps marked from live data, and the first run.
import { useQueryClient } from '@tanstack/react-query';
import { dataOf, hasData, KeptNote, LoadFailed, Loading, QueryFailed, viewOf, viewOfAll, type ReadView } from '../../shared/components/ReadState';
import { useMemo, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { ThemeSwitch } from '../../shared/components/ThemeSwitch';
import {
  acknowledgeRisk,
  BOARD_TABLE,
  limitsOf,
  runBoardAction,
  sessionExpiredFrom,
  useBoardList,
  useLimitsBySlug,
} from '../../shared/domain/boards';
import { BrowserBanner } from '../../shared/components/BrowserBanner';
import { checklistDone, type ChecklistStepId } from '../../shared/domain/checklist';
import { useJobStats } from '../../shared/domain/jobs';
import { useCompleteness } from '../../shared/domain/profile';
import { WALKTHROUGH_PATH } from '../../shared/domain/walkthrough';
import { useSigninNeeded } from '../../shared/domain/polls';
import { scrollIntoViewWhenDrawn } from '../../shared/components/scrollWhenDrawn';
import { addToast } from '../../shared/toasts/store';
import { checklistRows, headline, startableBoard } from './checklistRows';
import './setup.css';

const TARGETS: Record<ChecklistStepId, string> = {
  profile: '/background',
  platforms: '/',
  questions: '/background?tab=preferences',
  'first-run': '/',
};

const NONE: never[] = [];
const LOADING: ReadView<never> = { state: 'loading' };

function ProgressRing({ done }: { done: number }) {
  const r = 34;
  const length = 2 * Math.PI * r;
  return (
    <svg className="qs-ring" viewBox="0 0 80 80" role="img" aria-label={`${done} of 4 steps done`}>
      <circle className="qs-ring-track" cx="40" cy="40" r={r} />
      <circle
        className="qs-ring-fill"
        cx="40"
        cy="40"
        r={r}
        strokeDasharray={`${(done / 4) * length} ${length}`}
        transform="rotate(-90 40 40)"
      />
      <text x="40" y="46" textAnchor="middle" className="qs-ring-text">
        {done}/4
      </text>
    </svg>
  );
}

export function QuickStartPage() {
  const navigate = useNavigate();
  const client = useQueryClient();
  const completeness = useCompleteness();
  const boardList = useBoardList();
  const stats = useJobStats();
  // The steps are judged only once every fact was read (`facts`); until then the page shows its loading or failure.
  const reportView = viewOf(completeness);
  const report = dataOf(reportView);
  const boardsView = viewOf(boardList);
  const boards = dataOf(boardsView) ?? NONE;
  const statsView = viewOf(stats);
  const total = hasData(statsView) ? statsView.data.total : 0;
  const limits = useLimitsBySlug();
  const signinRead = useSigninNeeded();
  const signin = signinRead.data;
  // A step judged from a read that failed or has not answered would read as not done;
  // the first run starts only on a board whose cap was read.
  const reads = [
    { what: 'your profile checks', query: completeness },
    { what: 'the platforms', query: boardList },
    { what: 'your application totals', query: stats },
    { what: 'the sign-in states', query: signinRead },
  ];
  const capReads = BOARD_TABLE.map(({ slug, name }) => ({ what: `the ${name} daily cap`, view: limits.get(slug) ?? LOADING }));
  const facts = viewOfAll(Object.fromEntries([...reads.map((r) => [r.what, r.query]), ...capReads.map((c) => [c.what, c.view])]));
  const [starting, setStarting] = useState(false);

  const expired = useMemo(() => sessionExpiredFrom(signin), [signin]);
  const done = checklistDone(report ?? null, boards, total, expired);
  const startable = startableBoard(boards, report, expired, (slug) => limitsOf(limits.get(slug)));
  const anyActive = boards.some((b) => b.status === 'active');
  const rows = checklistRows({ done, reportReady: report?.ready === true, anyActive, startable });
  const head = headline(done, report);

  const open = (id: ChecklistStepId) => {
    navigate(TARGETS[id]);
    if (id === 'platforms') {
      scrollIntoViewWhenDrawn(() => document.querySelector('[data-tour="dashboard-platforms"]'), { block: 'start' });
    }
  };

  const startFirstRun = async () => {
    if (!startable) return;
    const { slug, name } = startable;
    setStarting(true);
    try {
      addToast('info', `Starting ${name}…`);
      if (!(await acknowledgeRisk(slug, name, client))) return;
      try {
        await runBoardAction(client, slug, 'start');
        addToast('success', `${name} started — applying now.`);
      } catch (error) {
        addToast('error', `Couldn't start ${name}: ${failureTextOrUnknown(error)}`);
      }
    } finally {
      setStarting(false);
    }
  };

  return (
    <div className="page quickstart-page">
      <header className="page-header">
        <div>
          <h1 className="page-title">Welcome to Corvane.</h1>
          <p className="page-subtitle">Four steps, and the bot goes to work.</p>
        </div>
        <div className="page-actions">
          <Link className="button" to={WALKTHROUGH_PATH}>
            Run the setup walkthrough
          </Link>
          <ThemeSwitch />
        </div>
      </header>
      <BrowserBanner />

      {facts.state === 'failed' ? (
        <>
          {reads.map(({ what, query }) => (
            <QueryFailed key={what} what={what} query={query} />
          ))}
          {capReads.map(({ what, view }) =>
            view.state === 'failed' ? <LoadFailed key={what} what={what} error={view.error} onRetry={view.retry} /> : null,
          )}
        </>
      ) : facts.state === 'loading' ? (
        <Loading what="your checklist" />
      ) : (
        <>
          {facts.state === 'kept' && <KeptNote what="your checklist" view={facts} />}
          <div className="qs-layout">
            <ol className="qs-steps">
              {rows.map((row, i) => (
                <li key={row.id} className={`qs-step qs-step--${row.state}`}>
                  <button
                    type="button"
                    className="qs-step-button"
                    disabled={row.canStart && starting}
                    onClick={() => (row.canStart ? void startFirstRun() : open(row.id))}
                  >
                    <span className="qs-step-number" aria-hidden="true">
                      {row.state === 'done' ? '✓' : i + 1}
                    </span>
                    <span className="qs-step-body">
                      <span className="qs-step-title">{row.title}</span>
                      <span className="qs-step-text">{row.description}</span>
                    </span>
                    <span className={`qs-step-side qs-step-side--${row.state}`}>
                      {row.canStart && starting ? 'Starting…' : row.side}
                    </span>
                  </button>
                </li>
              ))}
            </ol>

            <aside className="qs-side">
              <div className="qs-progress">
                <ProgressRing done={head.count} />
                <div>
                  <p className="qs-headline">{head.title}</p>
                  <p className="qs-headline-text">{head.text}</p>
                </div>
              </div>
              {head.missingProfile !== null && (
                <div className="notice notice-amber qs-callout">
                  <div>
                    <p className="notice-title">A few details before applying.</p>
                    <p className="notice-text">Your profile still needs: {head.missingProfile}.</p>
                  </div>
                  <Link className="button" to="/background">
                    Finish profile
                  </Link>
                </div>
              )}
              {head.set && (
                <div className="notice notice-sage qs-callout">
                  <div>
                    <p className="notice-title">Your first run is under way.</p>
                    <p className="notice-text">Corvane is applying for you. Nothing else needed from here.</p>
                  </div>
                  <Link className="button" to="/">
                    See it working
                  </Link>
                </div>
              )}
              <section className="card qs-habits" aria-labelledby="qs-habits-title">
                <h2 className="card-title" id="qs-habits-title">
                  A few habits that help
                </h2>
                <ul>
                  <li>Keep your saved answers fresh — update them when your situation changes.</li>
                  <li>Revisit your filters weekly, so the bot searches for what you want now.</li>
                  <li>Check the jobs list daily for anything that needs you.</li>
                </ul>
              </section>
            </aside>
          </div>
        </>
      )}
    </div>
  );
}
