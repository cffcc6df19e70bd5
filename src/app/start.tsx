import { StrictMode, useEffect, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { QueryClientProvider } from '@tanstack/react-query';
import '../shared/styles/palette.css';
import { AppRouter } from './router';
import { ErrorBoundary } from '../features/errors/ErrorBoundary';
import { installGlobalErrorHandlers } from '../features/errors/report';
import { offerRereadToTests, queryClient, rereadFailedWhenBackendAnswers } from '../shared/query/client';

// Animation settings: motion is reduced when the user's system asks for it
// (the stylesheets read data-motion on the root element).
function MotionSettings({ children }: { children: ReactNode }) {
  useEffect(() => {
    const media = window.matchMedia?.('(prefers-reduced-motion: reduce)');
    if (!media) return;
    const apply = () => {
      if (media.matches) document.documentElement.dataset.motion = 'reduced';
      else delete document.documentElement.dataset.motion;
    };
    apply();
    media.addEventListener('change', apply);
    return () => media.removeEventListener('change', apply);
  }, []);
  return <>{children}</>;
}

// The interface's start, in its order: the global error handlers, the failed
// reads read again whenever the backend answers again (and the browser tests'
// handle on the reads, where they asked for it), the window kept from acting on
// dropped files, then the app rendered into #root.
installGlobalErrorHandlers();
rereadFailedWhenBackendAnswers(queryClient);
offerRereadToTests(queryClient);

// Files dragged over or dropped on the window must not navigate away from it.
for (const type of ['dragover', 'drop'] as const) {
  window.addEventListener(type, (e) => e.preventDefault());
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ErrorBoundary>
      <QueryClientProvider client={queryClient}>
        <MotionSettings>
          <AppRouter />
        </MotionSettings>
      </QueryClientProvider>
    </ErrorBoundary>
  </StrictMode>,
);
