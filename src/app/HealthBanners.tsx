import { useState } from 'react';
import { usePlatformHealth } from '../realtime/polls';
import { useHour12 } from '../stores/clock';
import { readSession, writeSession } from '../stores/storage';
import { healthBanners } from './health';

const NONE: never[] = [];

/** The hosted feed's board problems, above every page; each closes for the session. */
export function HealthBanners() {
  const entries = usePlatformHealth().data ?? NONE;
  const hour12 = useHour12();
  const [closed, setClosed] = useState<ReadonlySet<string>>(() => new Set());
  const banners = healthBanners(entries, (key) => closed.has(key) || readSession(key) === '1', hour12);
  if (banners.length === 0) return null;

  const close = (key: string) => {
    writeSession(key, '1');
    setClosed((s) => new Set(s).add(key));
  };

  return (
    <div className="health-banners">
      {banners.map((b) => (
        <section
          key={b.key}
          className={`health-banner health-banner--${b.tone}`}
          aria-label={`${b.board} platform status: ${b.state}`}
        >
          <div className="health-banner-body">
            <span className="kicker health-banner-kicker">
              {b.board} · {b.state}
            </span>
            <p className="health-banner-text">
              {b.text}
              {b.eta && ` ${b.eta}`}
            </p>
          </div>
          <button
            type="button"
            className="strip-dismiss"
            aria-label={`Dismiss ${b.board} status banner`}
            onClick={() => close(b.key)}
          >
            ×
          </button>
        </section>
      ))}
    </div>
  );
}
