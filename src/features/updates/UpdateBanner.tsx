import { useUpdateStore } from './store';
import { bannerView } from './bannerText';
import { retryUpdateDownload } from './background';
import { requestRestartForUpdate } from './updater';
import './updates.css';

/** The update's progress, readiness or failure, over every page of the shell. */
export default function UpdateBanner() {
  const state = useUpdateStore();
  const view = bannerView(state);
  if (!view) return null;
  return (
    <section className={`update-banner update-banner--${view.state}`} aria-label="Update" data-testid="update-banner">
      <div className="update-banner__body">
        <span className="update-banner__kicker">{view.kicker}</span>
        <p className="update-banner__text">
          {view.text}
          {view.progress !== null && <span className="update-banner__progress"> {view.progress}</span>}
        </p>
        {view.bar !== null && (
          <div
            className="update-banner__bar"
            role="progressbar"
            aria-label="Update download"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={state.percent ?? undefined}
          >
            <div className="update-banner__fill" style={{ width: `${view.bar}%` }} />
          </div>
        )}
      </div>
      <div className="update-banner__actions">
        {view.state === 'ready' && (
          <button
            type="button"
            className="button button-primary"
            disabled={state.installing}
            onClick={requestRestartForUpdate}
          >
            {state.installing ? 'Reopening…' : 'Install & reopen Corvane'}
          </button>
        )}
        {view.state === 'error' && (
          <button type="button" className="button" onClick={() => void retryUpdateDownload()}>
            Try again
          </button>
        )}
        {view.state !== 'downloading' && (
          <button
            type="button"
            className="icon-button"
            aria-label="Hide until next launch"
            title="Hide until next launch"
            onClick={state.dismiss}
          >
            <svg width="14" height="14" viewBox="0 0 14 14" aria-hidden="true">
              <path d="M3 3l8 8M11 3l-8 8" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
            </svg>
          </button>
        )}
      </div>
    </section>
  );
}
