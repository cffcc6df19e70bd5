import { useEffect, useRef } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '../shared/api/client';
import { frameJobStatsQuery } from '../shared/domain/jobs';
import { tourFinishedBefore, useTourStore } from '../shared/stores/tour';

export const TOUR_DELAY_MS = 600;

/** Opens the setup walkthrough when it is due; true when it did. */
export type WalkthroughOpener = (completeness: unknown, stats: unknown) => boolean;
const neverOpens: WalkthroughOpener = () => false;

/** Once per mount: the walkthrough opens, or else the tour starts a little later. */
export function useSetupOrTour(openWalkthrough: WalkthroughOpener = neverOpens): void {
  const completeness = useQuery({
    queryKey: ['profile', 'completeness'],
    queryFn: ({ signal }) => apiClient.get('/api/user-profile/completeness', { signal, lane: 'frame' }),
  });
  const stats = useQuery(frameJobStatsQuery);
  const decided = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const settled = !completeness.isPending && !stats.isPending;

  useEffect(() => {
    if (!settled || decided.current) return;
    decided.current = true;
    if (openWalkthrough(completeness.data, stats.data)) return;
    timer.current = setTimeout(() => {
      if (tourFinishedBefore() || window.location.pathname === '/setup') return;
      useTourStore.getState().start();
    }, TOUR_DELAY_MS);
  }, [settled, completeness.data, stats.data, openWalkthrough]);

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
}
