import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router-dom';
import { PROXY_GUIDE_URL } from '../../../shared/api/hosted';
import { Banner } from '../../../shared/components/Banner';
import { hasData, KeptFactsTag, mapView, ReadInline, viewOf } from '../../../shared/components/ReadState';
import { ExternalLink } from '../../../shared/components/ExternalLink';
import { proxySettingsQuery, readProxy } from '../../../shared/domain/proxySettings';
import { useBrowserCapacity, useProxyNeeded } from '../../../shared/domain/polls';
import { botChallengeText, memoryBanner, readCapacity } from './logic';


/** How many boards can run a browser at once, given the boards running now. */
export function MemoryBanner({ running }: { running: number }) {
  const capacityRead = useBrowserCapacity();
  const capacity = readCapacity(capacityRead.data);
  const shown = memoryBanner(capacity, running);
  if (!shown) return null;
  return (
    <Banner
      tone="amber"
      kicker={shown.kind === 'memory' ? 'Memory' : 'At capacity'}
      label="Browser capacity"
      mark={<KeptFactsTag facts={[{ what: 'the browser capacity', read: capacityRead }]} />}
    >
      {shown.lines.map((line) => (
        <p key={line} className="banner-text">
          {line}
        </p>
      ))}
    </Banner>
  );
}

/** Boards a bot check blocks, while no proxy is on. */
export function BotChallengeBanner() {
  const navigate = useNavigate();
  const blockedRead = useProxyNeeded();
  const proxyRead = useQuery(proxySettingsQuery);
  const proxy = mapView(viewOf(proxyRead), (answer) => readProxy(answer).enabled);
  const lines = botChallengeText(blockedRead.data, proxy);
  if (!lines) return null;
  return (
    <Banner
      tone="clay"
      kicker="Blocked by a bot check"
      label="Blocked by a bot check"
      mark={
        <KeptFactsTag
          facts={[
            { what: 'the platforms a bot check blocks', read: blockedRead },
            { what: 'your proxy settings', read: proxy },
          ]}
        />
      }
    >
      {lines.map((line) => (
        <p key={line} className="banner-text">
          {line}
        </p>
      ))}
      {/* Whether a proxy would help waits for the proxy settings. */}
      {hasData(proxy) ? (
        <p className="banner-links">
          <ExternalLink href={PROXY_GUIDE_URL}>What's a proxy &amp; how to set one up →</ExternalLink>
          <button type="button" className="link-button" onClick={() => navigate('/settings')}>
            Enter proxy in Settings
          </button>
        </p>
      ) : (
        <p className="banner-text">
          Your proxy settings: <ReadInline read={proxy} what="your proxy settings">{() => null}</ReadInline>
        </p>
      )}
    </Banner>
  );
}
