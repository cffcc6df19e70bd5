import { useState } from 'react';
import { Banner } from './Banner';
import { KeptFactsTag } from './ReadState';
import { ExternalLink } from './ExternalLink';
import { useBrowserCheck } from '../domain/polls';
import { browserBanner, browserBannerDismissed, CHROME_DOWNLOAD_URL, dismissBrowserBanner } from '../domain/browserBanner';

/** "Browser required", while the browser check says Chrome is missing; closes for the session. */
export function BrowserBanner() {
  const check = useBrowserCheck();
  const { data } = check;
  const [dismissed, setDismissed] = useState(browserBannerDismissed);
  const shown = browserBanner(data, dismissed);
  if (!shown) return null;
  return (
    <Banner
      tone="clay"
      kicker="Browser required"
      label="Browser required"
      onClose={() => {
        dismissBrowserBanner();
        setDismissed(true);
      }}
      closeLabel="Dismiss Chrome requirement banner"
      mark={<KeptFactsTag facts={[{ what: 'the browser check', read: check }]} />}
    >
      <p className="banner-text">
        Google Chrome is required to run applications — install it from{' '}
        <ExternalLink href={CHROME_DOWNLOAD_URL}>{CHROME_DOWNLOAD_URL}</ExternalLink>.
      </p>
      {shown.hint && <p className="banner-text">{shown.hint}</p>}
    </Banner>
  );
}
