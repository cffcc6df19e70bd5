import type { CSSProperties } from 'react';
import { wholePercent, type FunnelStep } from '../../shared/domain/pipeline';
import { funnelBarWidth } from './board';

/** One tile per step with its count and bar; arrows carry the conversions. */
export function FunnelStrip({ steps, onJump }: { steps: readonly FunnelStep[]; onJump: (id: FunnelStep['id']) => void }) {
  const first = steps[0]?.count ?? 0;
  return (
    <div className="funnel-strip">
      {steps.map((step, i) => (
        <div key={step.id} className="funnel-strip__cell">
          {i > 0 && (
            <span className="funnel-strip__arrow" aria-hidden={step.conversion === null}>
              →{step.conversion !== null && <span className="funnel-strip__conv">{wholePercent(step.conversion)}%</span>}
            </span>
          )}
          <button
            type="button"
            className="funnel-tile"
            title={`Jump to ${step.label}`}
            style={{ '--step-accent': `var(${step.accent})` } as CSSProperties}
            onClick={() => onJump(step.id)}
          >
            <span className="funnel-tile__count">{step.count}</span>
            <span className="funnel-tile__label">{step.label}</span>
            <span className="funnel-tile__track">
              <span className="funnel-tile__bar" style={{ width: `${funnelBarWidth(step.count, first)}%` }} />
            </span>
          </button>
        </div>
      ))}
    </div>
  );
}
