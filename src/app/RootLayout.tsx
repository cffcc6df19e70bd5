import { useEffect, useLayoutEffect, useState } from 'react';
import '../shared/styles/app.css';
import '../shared/styles/page.css';
import { AgreementDialog } from '../features/agreement/AgreementDialog';
import { agreementAccepted } from '../features/agreement/acceptance';
import { LoadingScreen } from '../shared/components/LoadingScreen';
import { useJobStatusStream } from '../shared/realtime/jobStatus';
import { FatalScreen } from '../features/startup/FatalScreen';
import { StartupScreen } from '../features/startup/StartupScreen';
import { registerBackendListeners, useBackendLifecycle } from '../features/startup/lifecycle';
import { usePaletteShortcut } from '../features/palette/store';
import { initTheme, watchThemeAttribute } from '../shared/stores/theme';
import { ToastRegion } from '../shared/toasts/ToastRegion';
import { useUpdateServices } from '../features/updates/services';
import { AppShell } from './AppShell';
import { useSetupOrTour } from './setupOrTour';
import { useWalkthroughOpener } from './walkthroughOpener';
import { useClockFromSettings } from './useClockFromSettings';

export const LOADING_MS = 400;

declare global {
  interface Window {
    __hideBootSplash?: () => void;
  }
}

export function RootLayout() {
  const [accepted, setAccepted] = useState(agreementAccepted);
  const [loading, setLoading] = useState(true);
  const [socketWasOpen, setSocketWasOpen] = useState(false);
  const fatal = useBackendLifecycle((s) => s.fatal);
  const startupMessage = useBackendLifecycle((s) => s.startupMessage);
  const quitting = useBackendLifecycle((s) => s.quitting);

  useLayoutEffect(() => {
    initTheme();
    watchThemeAttribute();
    const frame = requestAnimationFrame(() => window.__hideBootSplash?.());
    return () => cancelAnimationFrame(frame);
  }, []);

  useEffect(() => {
    let off: (() => void) | null = null;
    let unmounted = false;
    void registerBackendListeners().then((remove) => {
      if (unmounted) remove();
      else off = remove;
    });
    return () => {
      unmounted = true;
      off?.();
    };
  }, []);

  usePaletteShortcut();
  useUpdateServices();

  const { status } = useJobStatusStream();
  useEffect(() => {
    if (status === 'open') setSocketWasOpen(true);
  }, [status]);

  useClockFromSettings();

  useEffect(() => {
    const timer = setTimeout(() => setLoading(false), LOADING_MS);
    return () => clearTimeout(timer);
  }, []);

  useSetupOrTour(useWalkthroughOpener());

  let screen;
  if (fatal) screen = <FatalScreen fatal={fatal} />;
  else if (startupMessage !== null) screen = <StartupScreen message={startupMessage} />;
  else if (!accepted)
    screen = (
      <div className="gate-screen">
        <AgreementDialog mode="accept" onAccepted={() => setAccepted(true)} />
      </div>
    );
  else if (loading) screen = <LoadingScreen />;
  else screen = <AppShell disconnected={socketWasOpen && status !== 'open' && !quitting} />;

  return (
    <>
      {screen}
      <ToastRegion />
    </>
  );
}
