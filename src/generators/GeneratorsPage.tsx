// The generators page: cover letters, e-mail replies and the writing voice
// under one set of tabs. A tab stays mounted once opened, so its inputs live
// while the page is open.
import { lazy, Suspense, useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { PagePlaceholder } from '../components/PagePlaceholder';
import { TabBar } from '../components/TabBar';
import { GENERATOR_TABS, resolveTab, tabAddress, type GeneratorTab } from './tabs';
import { VoiceTab } from './voice/VoiceTab';
import './generators.css';

const CoverLetterPage = lazy(() => import('./coverLetter/CoverLetterPage'));
const EmailPage = lazy(() => import('./email/EmailPage'));

const PANELS: Record<GeneratorTab, (shown: boolean) => JSX.Element> = {
  'cover-letter': () => <CoverLetterPage />,
  email: () => <EmailPage />,
  'ai-voice': (shown) => <VoiceTab shown={shown} />,
};

export default function GeneratorsPage() {
  const { pathname, search } = useLocation();
  const navigate = useNavigate();
  const active = resolveTab(pathname, search);
  const [opened, setOpened] = useState<GeneratorTab[]>([active]);
  if (!opened.includes(active)) setOpened([...opened, active]);

  const choose = (tab: GeneratorTab) => navigate(tabAddress(tab), { replace: true });

  return (
    <div className="gen-page">
      <TabBar
        tabs={GENERATOR_TABS}
        active={active}
        onChoose={choose}
        label="Generators"
        idPrefix="generators"
        className="gen-tabs"
        tabClassName={(on) => `gen-tab${on ? ' gen-tab--on' : ''}`}
      />
      {GENERATOR_TABS.filter((t) => opened.includes(t.id)).map((t) => (
        <div
          key={t.id}
          id={`generators-panel-${t.id}`}
          role="tabpanel"
          aria-labelledby={`generators-tab-${t.id}`}
          hidden={t.id !== active}
        >
          <Suspense fallback={<PagePlaceholder />}>{PANELS[t.id](t.id === active)}</Suspense>
        </div>
      ))}
    </div>
  );
}
