import { memo, useState } from 'react';
import { Link } from 'react-router-dom';
import { hasData, KeptNote, ReadBlock, type ReadView } from '../../shared/components/ReadState';
import { boardInfo } from '../../shared/domain/boards';
import type { ApplicationRecord } from '../../shared/domain/jobs';
import { readStorage, writeStorage } from '../../shared/stores/storage';
import { activityMeta, collapsedLine, relativeTime, type ActivityRow } from './logic';

export const ACTIVITY_OPEN_KEY = 'corvane-activity-open';

interface Props {
  /** The applications the rows come from: the section waits for them. */
  jobs: ReadView<readonly ApplicationRecord[]>;
  rows: ActivityRow[];
  today: number;
  now: Date;
}

export const LatestActivity = memo(function LatestActivity({ jobs, rows, today, now }: Props) {
  const [open, setOpen] = useState(() => readStorage(ACTIVITY_OPEN_KEY) !== 'false');
  const toggle = () => {
    writeStorage(ACTIVITY_OPEN_KEY, open ? 'false' : 'true');
    setOpen(!open);
  };
  return (
    <section className="dash-section latest" aria-labelledby="latest-title">
      <header className="dash-section-head">
        <h2 id="latest-title" className="dash-section-title">
          <button type="button" className="section-toggle" aria-expanded={open} onClick={toggle}>
            Latest activity
          </button>
        </h2>
        {open && hasData(jobs) && rows.length > 0 && <span className="dash-section-meta">{activityMeta(rows, now)}</span>}
        {open && (
          <Link className="dash-section-link" to="/jobs">
            View all
          </Link>
        )}
      </header>
      {jobs.state === 'kept' && <KeptNote what="your latest applications" view={jobs} />}
      {!hasData(jobs) ? (
        <ReadBlock read={jobs} what="your latest applications">
          {() => null}
        </ReadBlock>
      ) : !open ? (
        <p className="latest-collapsed">{collapsedLine(rows, today, now)}</p>
      ) : rows.length === 0 ? (
        <div className="latest-empty">
          <p className="empty-state-title">Quiet for now.</p>
          <p>
            The bot is ready when you are — sign in to a platform above and press Start. Every application it files will
            land here, as it happens.
          </p>
        </div>
      ) : (
        <ul className="latest-rows">
          {rows.map((r) => (
            <li key={r.id} className="latest-row">
              <span className="latest-time">{relativeTime(r.time, now)}</span>
              <span className={`latest-verb latest-verb--${r.verb.toLowerCase()}`}>{r.verb}</span>
              <span className="latest-what">
                {r.company && <span className="latest-company">at {r.company}</span>}
                <span className="latest-title">{r.title}</span>
              </span>
              <span className="latest-board">
                <span className="latest-dot" style={{ background: boardInfo(r.platform).colour }} aria-hidden="true" />
                {r.platform}
              </span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
});
