import { Outlet } from 'react-router-dom';
import { ConfirmDialog } from '../confirm/ConfirmDialog';
import { BrowserClosureBanners } from './BrowserClosureBanners';
import { Sidebar } from './Sidebar';
import { WelcomeOverlay } from './WelcomeOverlay';

export function AppShell({ disconnected }: { disconnected: boolean }) {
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
          <Outlet />
        </main>
      </div>
      <ConfirmDialog />
    </div>
  );
}
