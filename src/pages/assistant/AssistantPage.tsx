// The assistant: what the bot answered on the user's behalf, the answer check and the
// hand-written pairs, one tab at a time: switching tabs starts the next one afresh.
import type { ComponentType } from 'react';
import { TabFrame } from '../../shared/components/TabFrame';
import AutoAnsweredPage from './AutoAnsweredPage';
import CheckAnswersPage from './CheckAnswersPage';
import LiveHelperPage from './LiveHelperPage';
import { ASSISTANT_PATH, ASSISTANT_TABS, type AssistantTab } from './tabs';
import './assistant.css';

const PAGES: Record<AssistantTab, ComponentType> = {
  auto: AutoAnsweredPage,
  review: CheckAnswersPage,
  helper: LiveHelperPage,
};

export default function AssistantPage() {
  return (
    <div className="assistant">
      <TabFrame
        tabs={ASSISTANT_TABS}
        path={ASSISTANT_PATH}
        panel={(tab) => {
          const Page = PAGES[tab];
          return <Page />;
        }}
        label="Assistant"
        idPrefix="assistant"
        className="qa-tabs"
        tabClassName="qa-tab"
      />
    </div>
  );
}
