// Where the dashboard's status banners (top of the page) and its blocker panels
// (below the set-up card) stand.
import { BannerStack } from '../../shared/components/BannerStack';
import { BrowserBanner } from '../../shared/components/BrowserBanner';
import { AnswerCheckPanel } from './panels/AnswerCheckPanel';
import { BotChallengeBanner, MemoryBanner } from './panels/MachineBanners';
import { MissingInfoPanel } from './panels/MissingInfoPanel';
import './panels/panels.css';

export function DashboardBanners({ running }: { running: number }) {
  return (
    <BannerStack>
      <BrowserBanner />
      <MemoryBanner running={running} />
      <BotChallengeBanner />
    </BannerStack>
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
