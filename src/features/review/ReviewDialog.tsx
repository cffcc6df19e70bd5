import { useRef, useState } from 'react';
import { Modal } from '../../shared/components/Modal';
import { openableUrl, openExternal } from '../../shared/desktop/openExternal';
import { useMutation } from '../../shared/query/mutation';
import { toastFailure } from '../../shared/toasts/failure';
import { addToast } from '../../shared/toasts/store';
import { sendReviewDecision, type ReviewDecision, type ReviewSummary } from './review';
import './review.css';

const DECIDED: Record<ReviewDecision, string> = {
  approve: 'Approved — submitting the application.',
  skip: 'Skipped — moving to the next job.',
  stop: 'Stopping the run.',
};
const VERB: Record<ReviewDecision, string> = { approve: 'approve', skip: 'skip', stop: 'stop' };

/** A titled list of questions and answers, or of fields and values; nothing when empty. */
function Pairs({ id, title, pairs }: { id: string; title: string; pairs: [string, string][] }) {
  if (pairs.length === 0) return null;
  return (
    <section aria-labelledby={id}>
      <h3 id={id}>{title}</h3>
      <dl className="review-pairs">
        {pairs.map(([term, value], i) => (
          <div key={i}>
            <dt>{term}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

/** The application waiting for approval. It stays until the backend stops waiting. */
export default function ReviewDialog({ summary }: { summary: ReviewSummary }) {
  const approveRef = useRef<HTMLButtonElement>(null);
  // A decision sent for this application keeps the buttons off until another one shows.
  const [decidedFor, setDecidedFor] = useState<ReviewSummary | null>(null);
  const decide = useMutation({
    mutationFn: sendReviewDecision,
    onSuccess: (_answer, decision) => addToast('success', DECIDED[decision]),
    onError: (error, decision) => toastFailure(VERB[decision], error),
  });
  const busy = decide.isPending || decidedFor === summary;
  const send = (decision: ReviewDecision) =>
    decide.mutate(decision, { onSuccess: () => setDecidedFor(summary) });

  const url = summary.job_url ? openableUrl(summary.job_url) : null;
  return (
    <Modal
      open
      closeOnEscape={false}
      labelledBy="review-title"
      initialFocus={approveRef}
      className="review-dialog"
      backdropClassName="modal-backdrop review-backdrop"
    >
      <header className="review-header">
        <span className="review-kicker">Review this application</span>
        <h2 id="review-title" className="review-title">
          {summary.job_title}
        </h2>
        {summary.company && (
          <p className="review-company">
            at {summary.company}
            {summary.platform && ` · ${summary.platform}`}
          </p>
        )}
        {summary.job_url &&
          (url ? (
            <a
              className="review-url"
              href={url}
              onClick={(e) => {
                e.preventDefault();
                void openExternal(url);
              }}
            >
              {summary.job_url}
            </a>
          ) : (
            <p className="review-url">{summary.job_url}</p>
          ))}
      </header>
      <div className="review-body" tabIndex={0} role="region" aria-label="Application details">
        {summary.cover_letter && (
          <section aria-labelledby="review-cover-letter">
            <h3 id="review-cover-letter">Cover letter</h3>
            <p className="review-letter">{summary.cover_letter}</p>
          </section>
        )}
        <Pairs id="review-answers" title="Screening answers" pairs={summary.qa_answers.map((p) => [p.q, p.a])} />
        <Pairs id="review-fields" title="Other fields" pairs={summary.custom_fields.map((p) => [p.label, p.value])} />
      </div>
      <footer className="review-actions">
        <button type="button" className="button button-danger-outline review-stop" disabled={busy} onClick={() => send('stop')}>
          Stop the run
        </button>
        <button type="button" className="button" disabled={busy} onClick={() => send('skip')}>
          Skip this job
        </button>
        <button
          ref={approveRef}
          type="button"
          className="button button-primary"
          disabled={busy}
          onClick={() => send('approve')}
        >
          Approve &amp; submit
        </button>
      </footer>
    </Modal>
  );
}
