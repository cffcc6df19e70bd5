import { lazy, Suspense, useEffect } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { PagePlaceholder } from '../components/PagePlaceholder';
import { TabBar } from '../components/TabBar';
import { JobsTab } from './jobs/JobsTab';
import { RiskTab } from './risk/RiskTab';
import { initialTab, tabAddress, TABS, type ActivityTab } from './tabs';
import './activity.css';

// The charts' library is most of the page's script: only the Analytics tab loads it.
const AnalyticsTab = lazy(() => import('./analytics/AnalyticsTab'));

export default function ActivityPage() {
  const location = useLocation();
  const navigate = useNavigate();
  // The address holds the tab; it is rewritten in place to the tab's own form.
  const tab = initialTab(location.pathname, location.search);
  const current = `${location.pathname}${location.search}`;
  const setTab = (t: ActivityTab) => navigate(tabAddress(t), { replace: true });

  useEffect(() => {
    if (current !== tabAddress(tab)) navigate(tabAddress(tab), { replace: true });
  }, [current, tab, navigate]);

  return (
    <div className="activity-page">
      <TabBar
        tabs={TABS}
        active={tab}
        onChoose={setTab}
        label="Activity"
        idPrefix="activity"
        panelId="activity-panel"
        className="activity-tabs"
        tabClassName="activity-tab"
      />
      <div id="activity-panel" role="tabpanel" aria-labelledby={`activity-tab-${tab}`}>
        {tab === 'analytics' ? (
          <Suspense fallback={<PagePlaceholder />}>
            <AnalyticsTab />
          </Suspense>
        ) : tab === 'jobs' ? (
          <JobsTab />
        ) : (
          <RiskTab />
        )}
      </div>
    </div>
  );
}
