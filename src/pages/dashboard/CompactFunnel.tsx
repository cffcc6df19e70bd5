import type { CSSProperties } from 'react';
import { wholePercent, type FunnelStep } from '../../shared/domain/pipeline';
import '../../shared/domain/compactFunnel.css';

interface Props {
  steps: readonly FunnelStep[];
  /** What pressing the row does; the host page decides. */
  onClick: () => void;
  /** What the button's accessible name starts with, before the figures it shows. */
  label?: string;
}

/** The outcome funnel in one row: counts, conversions and labels, no bars. */
export function CompactFunnel({ steps, onClick, label = 'Open the pipeline board' }: Props) {
  return (
    <button type="button" className="compact-funnel" onClick={onClick}>
      {/* The name leads with what pressing does and keeps the visible figures. */}
      <span className="visually-hidden">{label}: </span>
      {steps.map((step) => (
        <span key={step.id} className="compact-funnel__step" style={{ '--step-accent': `var(${step.accent})` } as CSSProperties}>
          <span className="compact-funnel__figures">
            <span className="compact-funnel__count">{step.count}</span>
            {step.conversion !== null && (
              <span className="compact-funnel__conversion">{wholePercent(step.conversion)}%</span>
            )}
          </span>
          <span className="compact-funnel__label">{step.label}</span>
          <span className="compact-funnel__line" aria-hidden="true" />
        </span>
      ))}
    </button>
  );
}
