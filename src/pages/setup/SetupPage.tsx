// The first-run walkthrough: four steps from an empty profile to a first run.
import { useQuery } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { dataOf, hasData, mapView, ReadInline, unreadReason, viewOf, viewOfAll } from '../../shared/components/ReadState';
import { isSignedIn, sessionExpiredFrom, useBoardList } from '../../shared/domain/boards';
import { useSigninNeeded } from '../../shared/domain/polls';
import { filterRulesQuery } from '../../shared/domain/filterRules';
import { useCompleteness } from '../../shared/domain/profile';
import {
  dismissWalkthrough,
  forgetWalkthroughStep,
  markWalkthroughCompleted,
  readWalkthroughStep,
  writeWalkthroughStep,
  type WalkthroughStep,
} from '../../shared/domain/walkthrough';
import { useTourStore } from '../../shared/stores/tour';
import { BackgroundStep } from './BackgroundStep';
import { skipRules, STEPS } from './logic';
import { useSearchStep } from './SearchStep';
import { SignInStep } from './SignInStep';
import './setup.css';

const NONE: never[] = [];

export function SetupPage() {
  const navigate = useNavigate();
  const [step, setStep] = useState<WalkthroughStep>(() => readWalkthroughStep() ?? 1);
  const [saving, setSaving] = useState(false);
  // Each step reads what it shows, when it is shown.
  const completeness = useCompleteness();
  const reportView = viewOf(completeness);
  // Step 1 waits for the report (`unread`): no report is not a ready one.
  const report = dataOf(reportView);
  const boardList = useBoardList(step >= 2);
  const boardsView = viewOf(boardList);
  // No board is signed in before the list is read; step 2 and 3 wait for it (`signedInView`).
  const boards = dataOf(boardsView) ?? NONE;
  const rulesView = viewOf(useQuery({ ...filterRulesQuery, enabled: step === 4 }));
  // Signed in as the dashboard counts it: a session the backend reports expired is not.
  const signinRead = useSigninNeeded(step >= 2);
  const expired = useMemo(() => sessionExpiredFrom(signinRead.data), [signinRead.data]);
  const signedIn = useMemo(() => boards.filter((b) => isSignedIn(b, { sessionExpired: expired })), [boards, expired]);
  // Who is signed in is known once the platforms and the expired sessions were read.
  const signedInView = viewOfAll({ boards: boardList, signin: signinRead });
  const search = useSearchStep(mapView(signedInView, () => signedIn), step === 3);

  // Opening the walkthrough counts as starting it: the step is stored from the start.
  useEffect(() => writeWalkthroughStep(step), [step]);

  // A step is not passed on a fact that could not be read: the reason says which.
  const unread =
    step === 1
      ? unreadReason([{ what: 'your profile status', read: completeness }])
      : step === 2
        ? unreadReason([{ what: 'your sign-ins', read: signedInView }])
        : step === 3
          ? search.unread
          : null;
  const blocked =
    unread ??
    (step === 1 && report?.ready !== true
      ? 'Finish the items above to continue.'
      : step === 2 && signedIn.length === 0
        ? 'Sign in to at least one site to continue.'
        : null);

  const next = async () => {
    if (step === 3) {
      setSaving(true);
      const ok = await search.submit();
      setSaving(false);
      if (!ok) return;
    }
    setStep((s) => Math.min(4, s + 1) as WalkthroughStep);
  };

  const finish = (tour: boolean) => {
    markWalkthroughCompleted();
    forgetWalkthroughStep();
    const store = useTourStore.getState();
    if (tour) {
      store.reset();
      store.start();
    } else {
      store.skip();
      navigate('/');
    }
  };

  const { title, subtitle } = STEPS[step - 1];

  return (
    <div className="page setup-page">
      <header className="setup-head">
        <div className="card-row">
          <span className="kicker">
            First-run setup · Step {step} of 4
          </span>
          <button
            type="button"
            className="button button-ghost"
            onClick={() => {
              dismissWalkthrough();
              navigate('/');
            }}
          >
            Exit setup
          </button>
        </div>
        <ol className="setup-steps">
          {STEPS.map((s, i) => {
            const state = i + 1 < step ? 'done' : i + 1 === step ? 'current' : 'todo';
            return (
              <li key={s.id} className={`setup-step-label setup-step-label--${state}`} aria-current={state === 'current' ? 'step' : undefined}>
                <span className="setup-step-dot" aria-hidden="true">
                  {state === 'done' ? '✓' : i + 1}
                </span>
                {s.label}
              </li>
            );
          })}
        </ol>
        <div className="setup-progress" role="progressbar" aria-label="Setup progress" aria-valuemin={0} aria-valuemax={4} aria-valuenow={step}>
          <span style={{ width: `${(step / 4) * 100}%` }} />
        </div>
        <h1 className="page-title">{title}</h1>
        <p className="page-subtitle">{subtitle}</p>
      </header>

      {step === 1 && <BackgroundStep completeness={completeness} />}
      {step === 2 && <SignInStep list={boardList} signin={signinRead} signedIn={signedIn} />}
      {step === 3 && search.view}
      {step === 4 && (
        <div className="setup-step-body">
          <div className="setup-tiles">
            <div className="tile-card">
              <span className="setup-tile-label">Profile</span>
              <span className="setup-tile-value">
                <ReadInline read={completeness} what="your profile status">
                  {(r) => (r ? `${r.percent}%` : '—')}
                </ReadInline>
              </span>
              {report && <span className="field-help">{report.ready ? 'Ready to apply.' : 'Still missing pieces — see step 1.'}</span>}
            </div>
            <div className="tile-card">
              <span className="setup-tile-label">Sites signed in</span>
              <span className="setup-tile-value">
                <ReadInline read={signedInView} what="your sign-ins">
                  {() => signedIn.length}
                </ReadInline>
              </span>
              {hasData(signedInView) && (
                <span className="field-help">{signedIn.length ? signedIn.map((b) => b.name).join(', ') : 'None yet — see step 2.'}</span>
              )}
            </div>
            <div className="tile-card">
              <span className="setup-tile-label">Never-apply rules</span>
              <span className="setup-tile-value">
                <ReadInline read={rulesView} what="your rules">
                  {(rules) => skipRules(rules).length}
                </ReadInline>
              </span>
              {hasData(rulesView) && (
                <span className="field-help">
                  {skipRules(rulesView.data).length ? 'Checked before every application.' : 'None — add some any time under Filter rules.'}
                </span>
              )}
            </div>
          </div>
          <div className="setup-finish">
            <button type="button" className="button button-primary" onClick={() => finish(false)}>
              Go to dashboard
            </button>
            <button type="button" className="button" onClick={() => finish(true)}>
              Take the tour
            </button>
          </div>
          <p className="field-help">
            Change any of this later under Your background, each site's Configure page, and Filter rules. Re-run this
            walkthrough from Settings → This app.
          </p>
        </div>
      )}

      <footer className="setup-nav">
        <button
          type="button"
          className="button"
          disabled={step === 1 || saving}
          onClick={() => setStep((s) => Math.max(1, s - 1) as WalkthroughStep)}
        >
          Back
        </button>
        {step < 4 && (
          <div className="setup-next">
            {blocked && (
              <span className="field-help" {...(unread ? { 'data-read-state': 'unread' } : {})}>
                {blocked}
              </span>
            )}
            <button type="button" className="button button-primary" disabled={blocked !== null || saving} onClick={() => void next()}>
              {saving ? 'Saving…' : step === 3 ? 'Save & continue' : 'Next'}
            </button>
          </div>
        )}
      </footer>
    </div>
  );
}
