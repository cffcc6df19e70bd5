// The assistant: what the bot answered on the user's behalf, the answer check and the
// hand-written pairs, one tab at a time.
import type { ComponentType } from 'react';
import { useNavigate, useSearchParams } from 'react-router-dom';
import { TabBar } from '../components/TabBar';
import AutoAnsweredPage from './AutoAnsweredPage';
import CheckAnswersPage from './CheckAnswersPage';
import LiveHelperPage from './LiveHelperPage';
import { ASSISTANT_TABS, assistantTabPath, parseAssistantTab, type AssistantTab } from './tabs';
import './assistant.css';

const PAGES: Record<AssistantTab, ComponentType> = {
  auto: AutoAnsweredPage,
  review: CheckAnswersPage,
  helper: LiveHelperPage,
};

export default function AssistantPage() {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const tab = parseAssistantTab(params.get('tab'));

  const choose = (next: AssistantTab) => {
    if (next !== tab) navigate(assistantTabPath(next), { replace: true });
  };

  const Page = PAGES[tab];
  return (
    <div className="assistant">
      <TabBar
        tabs={ASSISTANT_TABS}
        active={tab}
        onChoose={choose}
        label="Assistant"
        idPrefix="assistant"
        panelId="assistant-panel"
        className="qa-tabs"
        tabClassName="qa-tab"
      />
      <div id="assistant-panel" role="tabpanel" aria-labelledby={`assistant-tab-${tab}`}>
        <Page key={tab} />
      </div>
    </div>
  );
}
