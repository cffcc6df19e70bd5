// "Your background": nine tabs, each created on its first visit and then kept
// alive (hidden) so that unsaved edits survive switching.
import { Suspense, useState, type KeyboardEvent } from 'react';
import { Link, useSearchParams } from 'react-router-dom';
import { PagePlaceholder } from '../components/PagePlaceholder';
import { BACKGROUND_TABS, parseBackgroundTab, type BackgroundTab } from '../domain/profile';
import { setupInProgress } from './frame';
import { TAB_PAGES } from './tabPages';
import './background.css';

export default function BackgroundPage() {
  const [params, setParams] = useSearchParams();
  const active = parseBackgroundTab(params.get('tab'));
  const [visited, setVisited] = useState<ReadonlySet<BackgroundTab>>(() => new Set([active]));
  const [showSetup] = useState(() => setupInProgress());
  if (!visited.has(active)) setVisited(new Set([...visited, active]));

  const choose = (tab: BackgroundTab) => {
    setParams(tab === 'profile' ? {} : { tab }, { replace: true });
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const i = BACKGROUND_TABS.findIndex((t) => t.id === active);
    const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    e.preventDefault();
    const next = BACKGROUND_TABS[(i + step + BACKGROUND_TABS.length) % BACKGROUND_TABS.length].id;
    choose(next);
    document.getElementById(`background-tab-${next}`)?.focus();
  };

  return (
    <div className="background-frame">
      {showSetup && (
        <div className="notice notice-sky setup-notice">
          <span>You're in the middle of setup. Finish this section, then head back.</span>
          <Link to="/setup">Back to the walkthrough</Link>
        </div>
      )}
      <div className="background-tabs" role="tablist" aria-label="Your background" onKeyDown={onKeyDown}>
        {BACKGROUND_TABS.map((t) => (
          <button
            key={t.id}
            id={`background-tab-${t.id}`}
            type="button"
            role="tab"
            className="background-tab"
            aria-selected={t.id === active}
            aria-controls={`background-panel-${t.id}`}
            tabIndex={t.id === active ? 0 : -1}
            onClick={() => choose(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      {BACKGROUND_TABS.filter((t) => visited.has(t.id)).map((t) => {
        const Page = TAB_PAGES[t.id];
        return (
          <div
            key={t.id}
            id={`background-panel-${t.id}`}
            role="tabpanel"
            aria-labelledby={`background-tab-${t.id}`}
            hidden={t.id !== active}
            className="background-panel"
          >
            <Suspense fallback={<PagePlaceholder />}>
              <Page />
            </Suspense>
          </div>
        );
      })}
    </div>
  );
}
