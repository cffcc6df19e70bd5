// The generators page: cover letters, e-mail replies and the writing voice
// under one set of tabs. A tab stays mounted once opened, so its inputs live
// while the page is open.
import { lazy } from 'react';
import { useLocation } from 'react-router-dom';
import { TabFrame } from '../../shared/components/TabFrame';
import { GENERATOR_TABS, GENERATORS_PATH, openingTab, type GeneratorTab } from './tabs';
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
  const { pathname } = useLocation();
  return (
    <div className="gen-page">
      <TabFrame
        tabs={GENERATOR_TABS}
        path={GENERATORS_PATH}
        opening={openingTab(pathname)}
        keepOpened
        panel={(tab, shown) => PANELS[tab](shown)}
        label="Generators"
        idPrefix="generators"
        className="gen-tabs"
        tabClassName={(on) => `gen-tab${on ? ' gen-tab--on' : ''}`}
      />
    </div>
  );
}
