import { lazy } from 'react';
import { TabFrame } from '../../shared/components/TabFrame';
import { JobsTab } from './jobs/JobsTab';
import { RiskTab } from './risk/RiskTab';
import { ACTIVITY_PATH, TABS, type ActivityTab } from './tabs';
import './activity.css';

// The charts' library is most of the page's script: only the Analytics tab loads it.
const AnalyticsTab = lazy(() => import('./analytics/AnalyticsTab'));

const PANELS: Record<ActivityTab, () => JSX.Element> = {
  analytics: () => <AnalyticsTab />,
  jobs: () => <JobsTab />,
  risk: () => <RiskTab />,
};

export default function ActivityPage() {
  return (
    <div className="activity-page">
      <TabFrame
        tabs={TABS}
        path={ACTIVITY_PATH}
        panel={(tab) => PANELS[tab]()}
        label="Activity"
        idPrefix="activity"
        className="activity-tabs"
        tabClassName="activity-tab"
      />
    </div>
  );
}
