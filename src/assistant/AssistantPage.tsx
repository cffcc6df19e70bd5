// The assistant: what the bot answered on the user's behalf, the answer check and the
// hand-written pairs, one tab at a time.
import { useRef, type ComponentType, type KeyboardEvent } from 'react';
import { useNavigate, useSearchParams } from 'react-router-dom';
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
  const tabRefs = useRef<Partial<Record<AssistantTab, HTMLButtonElement | null>>>({});

  const choose = (next: AssistantTab) => {
    if (next !== tab) navigate(assistantTabPath(next), { replace: true });
  };

  const onKeyDown = (e: KeyboardEvent) => {
    const at = ASSISTANT_TABS.findIndex((t) => t.id === tab);
    const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
    if (step === 0) return;
    e.preventDefault();
    const next = ASSISTANT_TABS[(at + step + ASSISTANT_TABS.length) % ASSISTANT_TABS.length].id;
    choose(next);
    tabRefs.current[next]?.focus();
  };

  const Page = PAGES[tab];
  return (
    <div className="assistant">
      <div className="qa-tabs" role="tablist" aria-label="Assistant" onKeyDown={onKeyDown}>
        {ASSISTANT_TABS.map((t) => (
          <button
            key={t.id}
            ref={(el) => {
              tabRefs.current[t.id] = el;
            }}
            type="button"
            role="tab"
            id={`assistant-tab-${t.id}`}
            aria-selected={t.id === tab}
            aria-controls="assistant-panel"
            tabIndex={t.id === tab ? 0 : -1}
            className="qa-tab"
            onClick={() => choose(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div id="assistant-panel" role="tabpanel" aria-labelledby={`assistant-tab-${tab}`}>
        <Page key={tab} />
      </div>
    </div>
  );
}
