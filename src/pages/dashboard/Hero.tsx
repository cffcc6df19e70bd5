import { memo, useEffect, useRef, useState, type ReactNode } from 'react';
import { barHeight, chartSummary, type ChartBar } from './logic';
import { countOf } from '../../shared/domain/countText';

export const COUNT_UP_MS = 900;

const reducedMotion = () => document.documentElement.dataset.motion === 'reduced';

/** Counts from the previous value to the new one with a cubic ease-out; straight to 0. */
function useCountUp(value: number): number {
  const [shown, setShown] = useState(value);
  const from = useRef(value);
  useEffect(() => {
    const start = from.current;
    from.current = value;
    if (value === 0 || start === value || reducedMotion()) {
      setShown(value);
      return;
    }
    let frame = 0;
    const t0 = performance.now();
    const step = (t: number) => {
      const k = Math.min(1, (t - t0) / COUNT_UP_MS);
      const eased = 1 - (1 - k) ** 3;
      setShown(Math.round(start + (value - start) * eased));
      if (k < 1) frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [value]);
  return shown;
}

interface Props {
  completed: number;
  bars: ChartBar[];
  /** Today's count, or its read state while the boards are unread. */
  today: ReactNode;
}

export const Hero = memo(function Hero({ completed, bars, today }: Props) {
  const shown = useCountUp(completed);
  const { allZero, best, average } = chartSummary(bars);
  return (
    <section className="hero" data-tour="dashboard-hero" aria-label="Applications">
      <div className="hero-count">
        <span className="hero-number" data-testid="hero-count">
          {shown.toLocaleString()}
        </span>
        <span className="hero-label">{completed === 0 ? 'nothing submitted yet.' : 'applications submitted.'}</span>
      </div>
      <div className="hero-chart">
        <div className="hero-chart-head">
          <span className="hero-chart-title">Last 14 days</span>
          {!allZero && <span className="hero-chart-meta">avg {average}/day</span>}
        </div>
        {allZero ? (
          <p className="hero-chart-empty">
            <span>your first two weeks</span>
            <span>will draw themselves here</span>
          </p>
        ) : (
          <div className="hero-bars" role="list" aria-label="Applications per day, last 14 days">
            {bars.map((b) => (
              <div key={b.date} className="hero-bar-col" role="listitem" aria-label={`${b.date}: ${countOf(b.value, 'application')}`}>
                <div className="hero-bar-track">
                  <div
                    className={`hero-bar${b.isToday ? ' hero-bar--today' : ''}`}
                    style={{ height: `${barHeight(b.value, best)}%` }}
                    title={countOf(b.value, 'application')}
                    data-testid={b.isToday ? 'today-bar' : undefined}
                  />
                </div>
                <span className="hero-bar-letter" aria-hidden="true">
                  {b.letter ?? ''}
                </span>
              </div>
            ))}
          </div>
        )}
        <div className="hero-chart-foot">
          <span>{allZero ? 'no runs yet' : `best day · ${best}`}</span>
          <span>today · {today}</span>
        </div>
      </div>
    </section>
  );
});
