import { Link } from 'react-router-dom';
import { KeptTag, type Kept } from '../../shared/components/ReadState';
import { backgroundTabPath, type BlockingEntry } from '../../shared/domain/profile';
import { SETUP_STEPS, setupText } from './logic';

interface Props {
  blocked: boolean;
  done: number;
  sections: readonly BlockingEntry[];
  /** What its steps are counted from that was kept after a failed re-read. */
  kept: Kept | null;
  onDismiss: () => void;
}

export function SetupCard({ blocked, done, sections, kept, onDismiss }: Props) {
  return (
    <section className={`setup-card${blocked ? ' setup-card--blocked' : ''}`} aria-labelledby="setup-title">
      <div className="setup-card-body">
        <h2 id="setup-title" className="setup-card-title">
          {blocked ? 'Finish setup to start applying' : "You're almost set"}
        </h2>
        {kept && <KeptTag what={kept.what} view={kept.view} />}
        <p className="setup-card-text">
          {blocked ? "Applications need a little more before they'll go through — here's what's left:" : setupText(done)}
        </p>
        {blocked && sections.length > 0 && (
          <div className="notice-actions">
            {sections.map((s) => (
              <Link key={s.key} className="button" to={backgroundTabPath(s.tab)}>
                {s.label}
              </Link>
            ))}
          </div>
        )}
      </div>
      <div className="setup-card-side">
        <div className="setup-pips" aria-label={`${done} of ${SETUP_STEPS} steps done`} role="img">
          {Array.from({ length: SETUP_STEPS }, (_, i) => (
            <span key={i} className={`setup-pip${i < done ? ' setup-pip--done' : ''}`} />
          ))}
          <span className="setup-count" aria-hidden="true">
            {done}/{SETUP_STEPS}
          </span>
        </div>
        <Link className="button button-primary" to="/quickstart" data-tour="dashboard-setup-resume">
          {done === 0 ? 'Start setup' : 'Pick up where you left off'}
        </Link>
      </div>
      {!blocked && (
        <button type="button" className="icon-button setup-card-close" aria-label="Dismiss setup card" onClick={onDismiss}>
          ×
        </button>
      )}
    </section>
  );
}
