// The walkthrough's automatic opening, for the root layout's once-per-mount decision.
import { useCallback } from 'react';
import { useNavigate } from 'react-router-dom';
import { autoOpenFacts, markAutoOpened, shouldAutoOpen, WALKTHROUGH_PATH } from '../shared/domain/walkthrough';
import type { WalkthroughOpener } from './setupOrTour';

export function useWalkthroughOpener(): WalkthroughOpener {
  const navigate = useNavigate();
  return useCallback(
    (completeness, stats) => {
      const total = (stats as { total?: unknown } | undefined)?.total;
      if (!shouldAutoOpen(autoOpenFacts(completeness, typeof total === 'number' ? total : null))) return false;
      markAutoOpened();
      if (window.location.pathname !== WALKTHROUGH_PATH) navigate(WALKTHROUGH_PATH);
      return true;
    },
    [navigate],
  );
}
