import { memo, type CSSProperties } from 'react';
import { OUTCOME_FAMILY, OUTCOME_LABELS, type Outcome } from '../../../shared/domain/outcomes';
import type { Prepared } from './jobsList';
import { statusPresentation } from './jobsList';

export function OutcomePill({ outcome }: { outcome: Outcome }) {
  const family = OUTCOME_FAMILY[outcome];
  return (
    <span className="outcome-pill" style={{ '--pill': `var(--${family})`, '--pill-wash': `var(--${family}-wash)` } as CSSProperties}>
      {OUTCOME_LABELS[outcome]}
    </span>
  );
}

interface Props {
  item: Prepared;
  time: string;
  selected: boolean;
  onSelect: (id: string) => void;
}

function Row({ item, time, selected, onSelect }: Props) {
  const r = item.record;
  const status = statusPresentation(r.status);
  return (
    <button type="button" className={`job-row${selected ? ' job-row--selected' : ''}`} onClick={() => onSelect(r.id)} aria-pressed={selected}>
      <span className="status-dot" style={{ background: `var(${status.colour})` }} aria-hidden="true" />
      <span className="job-row__main">
        <span className="job-row__company">{r.company || <em>Company not captured</em>}</span>
        <span className="job-row__title">{r.title || 'Untitled role'}</span>
        <span className="job-row__meta">
          via {r.platform || 'unknown'}
          {r.location && ` · ${r.location}`}
          {' · '}
          <span style={{ color: `var(${status.colour})` }}>{status.label}</span>
          {r.outcome && (
            <>
              {' · '}
              <OutcomePill outcome={r.outcome} />
            </>
          )}
        </span>
      </span>
      <span className="job-row__time">{time}</span>
    </button>
  );
}

const same = (a: Props, b: Props) => {
  if (a.selected !== b.selected || a.time !== b.time || a.onSelect !== b.onSelect) return false;
  const x = a.item.record;
  const y = b.item.record;
  return (
    x === y ||
    (x.id === y.id &&
      x.status === y.status &&
      x.outcome === y.outcome &&
      x.errorMessage === y.errorMessage &&
      x.appliedDate === y.appliedDate &&
      x.lastUpdated === y.lastUpdated &&
      x.title === y.title &&
      x.company === y.company)
  );
};

/** A record row, redrawn only when its selection or one of the fields it shows changes. */
export const JobRow = memo(Row, same);
