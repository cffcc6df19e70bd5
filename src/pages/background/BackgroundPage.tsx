// "Your background": nine tabs, each created on its first visit and then kept
// alive (hidden) so that unsaved edits survive switching.
import { useState, type ComponentType } from 'react';
import { Link } from 'react-router-dom';
import { TabFrame } from '../../shared/components/TabFrame';
import { BACKGROUND_PATH, BACKGROUND_TABS } from '../../shared/domain/profile';
import { walkthroughInProgress, WALKTHROUGH_PATH } from '../../shared/domain/walkthrough';
import { TAB_PAGES } from './tabPages';
import './background.css';

export interface BackgroundPageProps {
  /** The Answers tab's page: the saved answers library, which the routes hand in. */
  answers: ComponentType;
}

export default function BackgroundPage({ answers }: BackgroundPageProps) {
  const [showSetup] = useState(() => walkthroughInProgress());

  return (
    <div className="background-frame">
      {showSetup && (
        <div className="notice notice-sky setup-notice">
          <span>You're in the middle of setup. Finish this section, then head back.</span>
          <Link to={WALKTHROUGH_PATH}>Back to the walkthrough</Link>
        </div>
      )}
      <TabFrame
        tabs={BACKGROUND_TABS}
        path={BACKGROUND_PATH}
        keepOpened
        panel={(tab) => {
          const Page = tab === 'answers' ? answers : TAB_PAGES[tab];
          return <Page />;
        }}
        label="Your background"
        idPrefix="background"
        className="background-tabs"
        tabClassName="background-tab"
        panelClassName="background-panel"
      />
    </div>
  );
}
