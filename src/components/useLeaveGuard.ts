// Asks before leaving a page with unsaved changes: inside the application through
// the confirmation dialog, and the web view's own prompt when the window closes or reloads.
import { useEffect, useRef } from 'react';
import { useBlocker } from 'react-router-dom';
import { confirmService, type ConfirmRequest } from '../confirm/store';

export function useLeaveGuard(dirty: boolean, question: ConfirmRequest): void {
  const blocker = useBlocker(({ currentLocation, nextLocation }) => dirty && currentLocation.pathname !== nextLocation.pathname);
  const latest = useRef({ blocker, question });
  latest.current = { blocker, question };

  useEffect(() => {
    if (blocker.state !== 'blocked') return;
    void confirmService.show(latest.current.question).then((leave) => {
      const b = latest.current.blocker;
      if (b.state !== 'blocked') return;
      if (leave) b.proceed();
      else b.reset();
    });
  }, [blocker.state]);

  useEffect(() => {
    if (!dirty) return;
    const ask = (e: BeforeUnloadEvent) => {
      e.preventDefault();
      // Older engines show the prompt only when a value is set.
      e.returnValue = '';
    };
    window.addEventListener('beforeunload', ask);
    return () => window.removeEventListener('beforeunload', ask);
  }, [dirty]);
}
