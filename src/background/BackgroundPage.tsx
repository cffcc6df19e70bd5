// "Your background": nine tabs, each created on its first visit and then kept
// alive (hidden) so that unsaved edits survive switching.
import { Suspense, useState, type ComponentType } from 'react';
import { Link, useSearchParams } from 'react-router-dom';
import { PagePlaceholder } from '../components/PagePlaceholder';
import { TabBar } from '../components/TabBar';
import { BACKGROUND_TABS, parseBackgroundTab, type BackgroundTab } from '../domain/profile';
import { walkthroughInProgress, WALKTHROUGH_PATH } from '../domain/walkthrough';
import { TAB_PAGES } from './tabPages';
import './background.css';

export interface BackgroundPageProps {
  /** The Answers tab's page: the saved answers library, which the routes hand in. */
  answers: ComponentType;
}

export default function BackgroundPage({ answers }: BackgroundPageProps) {
  const [params, setParams] = useSearchParams();
  const active = parseBackgroundTab(params.get('tab'));
  const [visited, setVisited] = useState<ReadonlySet<BackgroundTab>>(() => new Set([active]));
  const [showSetup] = useState(() => walkthroughInProgress());
  if (!visited.has(active)) setVisited(new Set([...visited, active]));

  const choose = (tab: BackgroundTab) => {
    setParams(tab === 'profile' ? {} : { tab }, { replace: true });
  };

  return (
    <div className="background-frame">
      {showSetup && (
        <div className="notice notice-sky setup-notice">
          <span>You're in the middle of setup. Finish this section, then head back.</span>
          <Link to={WALKTHROUGH_PATH}>Back to the walkthrough</Link>
        </div>
      )}
      <TabBar
        tabs={BACKGROUND_TABS}
        active={active}
        onChoose={choose}
        label="Your background"
        idPrefix="background"
        className="background-tabs"
        tabClassName="background-tab"
      />
      {BACKGROUND_TABS.filter((t) => visited.has(t.id)).map((t) => {
        const Page = t.id === 'answers' ? answers : TAB_PAGES[t.id];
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
