import { useId, useState } from 'react';
import { Modal } from '../../../shared/components/Modal';
import { failureText } from '../../../shared/api/errorText';
import type { ApplicationRecord } from '../../../shared/domain/jobs';
import { useSetOutcome } from '../../../shared/domain/outcomeChange';
import { OUTCOME_FAMILY, OUTCOME_LABELS, OUTCOMES, type Outcome } from '../../../shared/domain/outcomes';
import { parseBackendDate } from '../../../shared/domain/dates';
import { useHour12 } from '../../../shared/stores/clock';
import { addToast } from '../../../shared/toasts/store';
import { drawerTime, statusPresentation } from './jobsList';
import { numericJobId } from './maintenance';
import { useRequeue } from './queries';
import { openPosting } from '../../../shared/domain/openPosting';

interface Props {
  record: ApplicationRecord;
  onClose: () => void;
}

/** The selected application's details, over the list. */
export function JobDrawer({ record: r, onClose }: Props) {
  const titleId = useId();
  const hour12 = useHour12();
  const setOutcome = useSetOutcome();
  const requeue = useRequeue();
  const [changing, setChanging] = useState(false);
  const status = statusPresentation(r.status);
  const applied = drawerTime(parseBackendDate(r.appliedDate)?.getTime() ?? null, hour12);

  const choose = async (outcome: Outcome) => {
    const next = r.outcome === outcome ? null : outcome;
    setChanging(true);
    try {
      await setOutcome.mutateAsync({ id: r.id, outcome: next });
      addToast('success', next ? `Marked ${OUTCOME_LABELS[next]}` : 'Outcome cleared');
    } catch (err) {
      addToast('error', failureText(err) || 'Could not update outcome');
    } finally {
      setChanging(false);
    }
  };

  const retry = async () => {
    const id = numericJobId(r.id);
    if (id === null) {
      addToast('error', 'Cannot retry: invalid job id');
      return;
    }
    try {
      const updated = await requeue.mutateAsync([id]);
      addToast(updated > 0 ? 'success' : 'info', updated > 0 ? 'Re-queued for retry' : 'Already queued');
      onClose();
    } catch (err) {
      addToast('error', failureText(err) || 'Retry failed');
    }
  };

  return (
    <Modal open onClose={onClose} labelledBy={titleId} closeOnBackdrop className="job-drawer" backdropClassName="job-drawer-backdrop">
      <header className="job-drawer__head">
        <div>
          <div className="job-drawer__platform">{(r.platform || 'unknown platform').toUpperCase()}</div>
          <h2 id={titleId} className="job-drawer__title">
            {r.company || 'Company not captured'}
          </h2>
          <div className="job-drawer__role">{r.title || 'Untitled role'}</div>
        </div>
        <button type="button" className="icon-button" aria-label="Close details" onClick={onClose}>
          ✕
        </button>
      </header>
      <dl className="job-drawer__fields">
        <dt>Status</dt>
        <dd>
          <span className="status-dot" style={{ background: `var(${status.colour})` }} aria-hidden="true" /> {status.label}
        </dd>
        {r.location && (
          <>
            <dt>Location</dt>
            <dd>{r.location}</dd>
          </>
        )}
        <dt>Applied</dt>
        <dd>{applied}</dd>
        {r.url && (
          <>
            <dt>Link</dt>
            <dd>
              <button type="button" className="link-button job-drawer__link" onClick={() => openPosting(r.url)} title={r.url}>
                {r.url}
              </button>
            </dd>
          </>
        )}
      </dl>

      {r.status === 'completed' && (
        <section className="job-drawer__section">
          <h3>Outcome</h3>
          <div className="outcome-buttons">
            {OUTCOMES.map((o) => (
              <button
                key={o}
                type="button"
                className={`outcome-button${r.outcome === o ? ' outcome-button--active' : ''}`}
                style={{ '--pill': `var(--${OUTCOME_FAMILY[o]})`, '--pill-wash': `var(--${OUTCOME_FAMILY[o]}-wash)` } as React.CSSProperties}
                aria-pressed={r.outcome === o}
                disabled={changing}
                onClick={() => void choose(o)}
              >
                {OUTCOME_LABELS[o]}
              </button>
            ))}
          </div>
          <p className="job-drawer__hint">Track what happened after you applied. Tap the active one again to clear.</p>
        </section>
      )}

      {(r.status === 'failed' || r.status === 'skipped') && r.errorMessage && (
        <section className="job-drawer__section">
          <h3>{r.status === 'failed' ? 'Reason it failed' : 'Why skipped'}</h3>
          <p className="job-drawer__reason">{r.errorMessage}</p>
        </section>
      )}
      {r.status === 'failed' && (
        <button type="button" className="button button-primary" disabled={requeue.isPending} onClick={() => void retry()}>
          {requeue.isPending ? 'Re-queueing…' : 'Retry application'}
        </button>
      )}
    </Modal>
  );
}
