import { lazy, Suspense, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import '../shared/styles/app.css';
import '../shared/styles/page.css';
import { agreementAccepted } from '../features/agreement/acceptance';
import { LoadingScreen } from '../shared/components/LoadingScreen';
import { rereadShownQueries } from '../shared/query/client';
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

// Shown once, before the first use: its text and markdown stay out of the start-up bundle.
const AgreementDialog = lazy(() => import('../features/agreement/AgreementDialog').then((m) => ({ default: m.AgreementDialog })));

declare global {
  interface Window {
    __hideBootSplash?: () => void;
  }
}

declare module 'react' {
  interface HTMLAttributes<T> {
    /** The element and all inside it take no focus, clicks or keys and are hidden from assistive technology. */
    inert?: '';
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

  // A backend screen covers the layout's own screen instead of taking its place, so
  // the page under it keeps what the user typed for when the screen goes.
  let cover = null;
  if (fatal) cover = <FatalScreen fatal={fatal} />;
  else if (startupMessage !== null) cover = <StartupScreen message={startupMessage} />;
  const covered = cover !== null;
  useRereadWhenUncovered(covered);

  let screen;
  if (!accepted)
    screen = (
      <div className="gate-screen">
        <Suspense fallback={null}>
          <AgreementDialog mode="accept" onAccepted={() => setAccepted(true)} />
        </Suspense>
      </div>
    );
  else if (loading) screen = <LoadingScreen />;
  else screen = <AppShell disconnected={socketWasOpen && status !== 'open' && !quitting} covered={covered} />;

  return (
    <>
      {/* Out of sight, of the accessibility tree and of the keyboard while covered. */}
      <div className={covered ? 'covered-screen' : undefined} inert={covered ? '' : undefined} aria-hidden={covered || undefined}>
        {screen}
      </div>
      {cover}
      <ToastRegion />
    </>
  );
}

/** Once a backend screen goes, what the shell shows is read again: the backend may have started anew meanwhile. */
function useRereadWhenUncovered(covered: boolean): void {
  const client = useQueryClient();
  const wasCovered = useRef(covered);
  useEffect(() => {
    if (wasCovered.current && !covered) void rereadShownQueries(client);
    wasCovered.current = covered;
  }, [client, covered]);
}
