import { lazy, Suspense } from 'react';
import { Outlet } from 'react-router-dom';
import { ConfirmDialog } from '../confirm/ConfirmDialog';
import { BrowserClosureBanners } from './BrowserClosureBanners';
import { HealthBanners } from './HealthBanners';
import { Sidebar } from './Sidebar';
import { useSettingsRead } from './useClockFromSettings';
import { WelcomeOverlay } from './WelcomeOverlay';

const Ticker = lazy(() => import('./ticker/Ticker'));

export function AppShell({ disconnected }: { disconnected: boolean }) {
  const showTicker = useSettingsRead().data?.display?.show_ticker === true;
  return (
    <div className="app-shell">
      <WelcomeOverlay />
      {disconnected && (
        <div className="strip strip-danger" role="status" data-testid="disconnected-strip">
          Backend disconnected — reconnecting…
        </div>
      )}
      <BrowserClosureBanners />
      <div className="app-row">
        <Sidebar />
        <main className="app-main">
          <HealthBanners />
          <Outlet />
        </main>
      </div>
      {showTicker && (
        <Suspense fallback={null}>
          <Ticker />
        </Suspense>
      )}
      <ConfirmDialog />
    </div>
  );
}
