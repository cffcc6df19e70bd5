import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { apiClient } from '../../../shared/api/client';
import { hasData, KeptNote, LoadFailed, Loading, viewOf } from '../../../shared/components/ReadState';
import { toastFailure } from '../../../shared/toasts/failure';
import { addToast } from '../../../shared/toasts/store';
import { exportFileName, riskLevel, signalCards, type RiskSignals } from './risk';
import { saveBlob } from '../../../shared/components/fileSave';

/** Hands a body to the web view as a download under `name`. */
export function RiskTab() {
  const signals = useQuery({
    queryKey: ['risk', 'signals'],
    queryFn: ({ signal }) => apiClient.get<Partial<RiskSignals>>('/api/risk/signals', { signal }),
    staleTime: 60_000,
  });
  const [exporting, setExporting] = useState(false);

  const exportCsv = async () => {
    setExporting(true);
    try {
      const body = await apiClient.get<Blob>('/api/risk/activity-export.csv', { responseType: 'blob' });
      saveBlob(body, exportFileName(new Date()));
      addToast('success', 'Activity log downloaded.');
    } catch (err) {
      toastFailure('export the activity log', err);
    } finally {
      setExporting(false);
    }
  };

  const view = viewOf(signals);
  const level = hasData(view) ? riskLevel(view.data.category) : null;
  return (
    <div className="risk-tab">
      <header className="activity-header">
        <div>
          <h1 className="activity-title">Application risk check</h1>
          <p className="activity-subtitle">A check-in, not a hazard light. Computed entirely on your machine.</p>
        </div>
      </header>
      {view.state === 'loading' ? (
        <Loading what="risk signals" className="risk-status">
          Computing risk signals…
        </Loading>
      ) : view.state === 'failed' ? (
        <LoadFailed
          what="risk signals"
          title="Couldn’t compute risk signals right now. Try refreshing."
          error={view.error}
          onRetry={view.retry}
        />
      ) : !level ? (
        <p className="risk-status">Couldn’t compute risk signals right now. Try refreshing.</p>
      ) : (
        <>
          {view.state === 'kept' && <KeptNote what="risk signals" view={view} />}
          <section className="risk-level">
            <div className="risk-level__label">{level.label}</div>
            <div className="risk-level__pips" role="img" aria-label={`${view.data.total_points ?? 0} of 7 points`}>
              {level.pips}
            </div>
            <p>{level.line}</p>
          </section>
          <div className="risk-signals">
            {signalCards(view.data).map((card) => (
              <section key={card.title} className="risk-signal" title={card.tooltip}>
                <header>
                  <h2>{card.title}</h2>
                  <span className="risk-signal__value">{card.value}</span>
                </header>
                <p>{card.line}</p>
              </section>
            ))}
          </div>
        </>
      )}
      <section className="risk-export">
        <h2>Activity-log export</h2>
        <p>
          Download the last 90 days of application activity as CSV. Useful if a platform restricts your account and you need to show what you
          actually did.
        </p>
        <button type="button" className="button" disabled={exporting} onClick={() => void exportCsv()}>
          {exporting ? 'Preparing…' : 'Export 90-day CSV'}
        </button>
      </section>
      <p className="risk-note">
        Risk signals are computed on your machine from your local SQLite database. Nothing about your settings, activity, or this score is sent to
        Corvane.
      </p>
    </div>
  );
}
