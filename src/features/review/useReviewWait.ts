import { useEffect } from 'react';
import { create } from 'zustand';
import { useReviewEnabled, waitForReview, type ReviewSummary } from './review';
import { startReviewWait } from './waitLoop';

/** The application waiting for the user's decision, if any. */
export const useReviewStore = create<{ summary: ReviewSummary | null }>(() => ({ summary: null }));

/** Runs the wait loop while review mode is on and the shell is shown. */
export function useReviewWait(): void {
  const enabled = useReviewEnabled().data?.enabled === true;
  useEffect(() => {
    if (!enabled) return;
    const stop = startReviewWait({
      wait: waitForReview,
      onSummary: (summary) => useReviewStore.setState({ summary }),
    });
    return () => {
      stop();
      useReviewStore.setState({ summary: null });
    };
  }, [enabled]);
}
