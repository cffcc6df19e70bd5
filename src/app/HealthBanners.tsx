import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { Banner } from '../shared/components/Banner';
import { BannerStack } from '../shared/components/BannerStack';
import { pollKeys, usePlatformHealth } from '../shared/domain/polls';
import { useHour12 } from '../shared/stores/clock';
import { readSession, writeSession } from '../shared/stores/storage';
import { healthBanners } from './health';
import { dataOf, viewOf } from '../shared/query/reads';

const NONE: never[] = [];

/** The hosted feed's board problems, above every page; each closes for the session. */
export function HealthBanners() {
  const health = viewOf(usePlatformHealth());
  // A warning only on an answer that names a problem: an unread feed has nothing to warn of.
  const entries = dataOf(health) ?? NONE;
  const client = useQueryClient();
  // The window coming back to the front asks again (once the answer is a minute old).
  useEffect(() => {
    const again = () => void client.refetchQueries({ queryKey: pollKeys.platformHealth, stale: true, type: 'active' });
    window.addEventListener('focus', again);
    return () => window.removeEventListener('focus', again);
  }, [client]);
  const hour12 = useHour12();
  const [closed, setClosed] = useState<ReadonlySet<string>>(() => new Set());
  const banners = healthBanners(entries, (key) => closed.has(key) || readSession(key) === '1', hour12);

  const close = (key: string) => {
    writeSession(key, '1');
    setClosed((s) => new Set(s).add(key));
  };

  return (
    <BannerStack className="health-banners">
      {banners.map((b) => (
        <Banner
          key={b.key}
          tone={b.tone}
          kicker={`${b.board} · ${b.state}`}
          label={`${b.board} platform status: ${b.state}`}
          onClose={() => close(b.key)}
          closeLabel={`Dismiss ${b.board} status banner`}
        >
          <p className="banner-text">
            {b.text}
            {b.eta && ` ${b.eta}`}
          </p>
        </Banner>
      ))}
    </BannerStack>
  );
}
