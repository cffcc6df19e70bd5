// The generators page: cover letters, e-mail replies and the writing voice
// under one set of tabs. A tab stays mounted once opened, so its inputs live
// while the page is open.
import { lazy, Suspense, useState, type KeyboardEvent } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { PagePlaceholder } from '../components/PagePlaceholder';
import { GENERATOR_TABS, resolveTab, tabAddress, type GeneratorTab } from './tabs';
import { VoiceTab } from './voice/VoiceTab';
import './generators.css';

const CoverLetterPage = lazy(() => import('./coverLetter/CoverLetterPage'));
const EmailPage = lazy(() => import('./email/EmailPage'));

const PANELS: Record<GeneratorTab, () => JSX.Element> = {
  'cover-letter': () => <CoverLetterPage />,
  email: () => <EmailPage />,
  'ai-voice': () => <VoiceTab />,
};

export default function GeneratorsPage() {
  const { pathname, search } = useLocation();
  const navigate = useNavigate();
  const active = resolveTab(pathname, search);
  const [opened, setOpened] = useState<GeneratorTab[]>([active]);
  if (!opened.includes(active)) setOpened([...opened, active]);

  const choose = (tab: GeneratorTab) => navigate(tabAddress(tab), { replace: true });

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    e.preventDefault();
    const at = GENERATOR_TABS.findIndex((t) => t.id === active);
    const next = GENERATOR_TABS[(at + step + GENERATOR_TABS.length) % GENERATOR_TABS.length].id;
    choose(next);
    document.getElementById(`generators-tab-${next}`)?.focus();
  };

  return (
    <div className="gen-page">
      <div className="gen-tabs" role="tablist" aria-label="Generators" onKeyDown={onKeyDown}>
        {GENERATOR_TABS.map((t) => (
          <button
            key={t.id}
            id={`generators-tab-${t.id}`}
            type="button"
            role="tab"
            aria-selected={t.id === active}
            aria-controls={`generators-panel-${t.id}`}
            tabIndex={t.id === active ? 0 : -1}
            className={`gen-tab${t.id === active ? ' gen-tab--on' : ''}`}
            onClick={() => choose(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      {GENERATOR_TABS.filter((t) => opened.includes(t.id)).map((t) => (
        <div
          key={t.id}
          id={`generators-panel-${t.id}`}
          role="tabpanel"
          aria-labelledby={`generators-tab-${t.id}`}
          hidden={t.id !== active}
        >
          <Suspense fallback={<PagePlaceholder />}>{PANELS[t.id]()}</Suspense>
        </div>
      ))}
    </div>
  );
}
