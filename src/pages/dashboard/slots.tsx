// Where the dashboard's status banners (top of the page) and its blocker panels
// (below the set-up card) stand.
import { BrowserBanner } from '../../shared/components/BrowserBanner';
import { AnswerCheckPanel } from './panels/AnswerCheckPanel';
import { BotChallengeBanner, MemoryBanner } from './panels/MachineBanners';
import { MissingInfoPanel } from './panels/MissingInfoPanel';
import './panels/panels.css';

export function DashboardBanners({ running }: { running: number }) {
  return (
    <div className="banner-stack">
      <BrowserBanner />
      <MemoryBanner running={running} />
      <BotChallengeBanner />
    </div>
  );
}

export function DashboardPanels() {
  return (
    <>
      <MissingInfoPanel />
      <AnswerCheckPanel />
    </>
  );
}
