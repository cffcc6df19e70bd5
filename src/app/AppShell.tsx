import { lazy, Suspense, useRef } from 'react';
import { Outlet } from 'react-router-dom';
import { ConfirmDialog } from '../shared/components/ConfirmDialog';
import { useLeaveGuardHost } from '../shared/components/useLeaveGuard';
import { usePaletteInShell, usePaletteStore } from '../features/palette/store';
import { useReviewStore, useReviewWait } from '../features/review/useReviewWait';
import { useBrowserDisconnected, useRunAlerts } from '../shared/domain/polls';
import { useTourStore } from '../shared/stores/tour';
import { useUpdateStore } from '../features/updates/store';
import { HealthBanners } from './HealthBanners';
import { Sidebar } from './Sidebar';
import { useSettingsRead } from '../shared/domain/settings';
import { usePageScroll } from './usePageScroll';
import { WelcomeOverlay } from './WelcomeOverlay';

// Loaded the first time they are needed.
const RunAlerts = lazy(() => import('../features/runAlerts/RunAlerts'));
const BrowserClosureBanners = lazy(() => import('./BrowserClosureBanners'));
const UpdateBanner = lazy(() => import('../features/updates/UpdateBanner'));
const ReviewDialog = lazy(() => import('../features/review/ReviewDialog'));
const Tour = lazy(() => import('../features/tour/Tour'));
const CommandPalette = lazy(() => import('../features/palette/CommandPalette'));
const Ticker = lazy(() => import('./ticker/Ticker'));

function Overlays() {
  const review = useReviewStore((s) => s.summary);
  const touring = useTourStore((s) => s.isActive);
  const paletteOpen = usePaletteStore((s) => s.open);
  return (
    <Suspense fallback={null}>
      {review && <ReviewDialog summary={review} />}
      {touring && <Tour />}
      {paletteOpen && <CommandPalette />}
    </Suspense>
  );
}

/** `covered`: a backend screen stands over the shell, which stays mounted under it. */
export function AppShell({ disconnected, covered }: { disconnected: boolean; covered: boolean }) {
  const updateShown = useUpdateStore((s) => s.phase !== 'idle' && !s.dismissed);
  const alerts = useRunAlerts<{ alerts?: unknown }>().data?.alerts;
  const alertsListed = Array.isArray(alerts) && alerts.length > 0;
  const closed = useBrowserDisconnected().data;
  const closedListed = Array.isArray(closed) && closed.length > 0;
  useReviewWait();
  useLeaveGuardHost();
  usePaletteInShell(!covered);
  const showTicker = useSettingsRead({ frame: true }).data?.display?.show_ticker === true;
  const main = useRef<HTMLElement>(null);
  usePageScroll(main);
  return (
    <div className="app-shell">
      <WelcomeOverlay />
      {disconnected && (
        <div className="strip strip-danger" role="status" data-testid="disconnected-strip">
          Backend disconnected — reconnecting…
        </div>
      )}
      <Suspense fallback={null}>{closedListed && <BrowserClosureBanners />}</Suspense>
      <Suspense fallback={null}>
        {alertsListed && <RunAlerts />}
        {updateShown && <UpdateBanner />}
      </Suspense>
      <div className="app-row">
        <Sidebar />
        {/* Focusable from script: where the focus goes when a dialog that opened by itself closes. */}
        <main ref={main} className="app-main" tabIndex={-1}>
          <HealthBanners />
          <Outlet />
        </main>
      </div>
      {showTicker && (
        <Suspense fallback={null}>
          <Ticker />
        </Suspense>
      )}
      <Overlays />
      <ConfirmDialog />
    </div>
  );
}
